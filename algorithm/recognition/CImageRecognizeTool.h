#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"
#include "recognition/Text_Rotate_Direction.h"

// Content recognisers: page classification, text orientation, page numbers, handwriting,
// stamps, illustrations and the main body, run by small neural networks shared through the
// process's recognition context (models below the running program's folder). Static functions
// only; they may be called from several threads, never modify the image and never throw. Each
// answers its neutral result for an empty image or when its network is not available.
//
// Pages are 8-bit with one channel (grey) or three (BGR); grey pages are expanded to BGR before
// a network sees them. Rectangles are in pixels of the input image. A detector finding is a
// quadrilateral: a 4 x 1 CV_32SC2 matrix with the corners of an axis-parallel box, top-left,
// top-right, bottom-right, bottom-left (inclusive pixel coordinates).
class ALGORITHM_API CImageRecognizeTool {
public:
    // Kind of document: 0 to 3 as the image-type classifier answers them when its score is above
    // 0.6; 4 for higher classes or no confident answer (the range of Denoise_Type, where 4 is
    // "other pages"); -1 when no answer can be given (empty image, no network, failed inference).
    static int RecognizeImageType(cv::Mat& image);

    // Orientation class of the page's text, 0 to 3, when the rotation classifier scores it 0.6
    // or more; 0 when no decision can be made. Pages of 65536 pixels or more are judged from an
    // upper and a lower window (rows 10-60% and 40-90%, middle 80% of the width), and from the
    // whole page when the two disagree. The rotation network is loaded on the first call.
    static Text_Rotate_Direction RecognizeTextRotation(cv::Mat& image);

    // Finds the page number among small isolated ink groups in the four page corners (BGR page).
    // Writes the best accepted candidate to pageNumRect; leaves it unchanged when none is
    // accepted. Returns false only for an empty page or one too small for the search; a caller
    // that needs to know whether a number was found compares pageNumRect with what it passed.
    static bool RecognizePageNum(cv::Mat& image, cv::Rect& pageNumRect);

    // Finds handwriting. Clears regions, then lists one quadrilateral per finding. False for an
    // empty page or when the page has no text-like ink groups; true otherwise, also with nothing
    // found. The handwriting network is loaded on the first call.
    static bool RecognizeHandWritten(cv::Mat& image, std::vector<cv::Mat>& regions);

    // Finds stamps and seals. Clears regions, then lists one quadrilateral per finding. False for
    // an empty page, a missing network or a failed inference; true otherwise.
    static bool RecognizeStamp(cv::Mat& image, std::vector<cv::Mat>& regions);

    // Finds illustrations. No illustration model exists, so this clears regions and answers
    // false.
    static bool RecognizeIllustrationr(cv::Mat& image, std::vector<cv::Mat>& regions);

    // The main text body of the page: the detector's body boxes united and moved out to margin
    // objects; (0, 0, cols - 1, rows - 1) when the detector finds no body. The empty rectangle for
    // an empty page or when the main-body network is missing.
    static cv::Rect RecognizeMainBody(cv::Mat& image);

protected:
    CImageRecognizeTool() = default;
};
