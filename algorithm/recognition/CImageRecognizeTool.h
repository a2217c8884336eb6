#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "frame/AlgorithmExport.h"
#include "recognition/Text_Rotate_Direction.h"

// Content recognisers: page classification, text orientation, page numbers, handwriting,
// stamps, illustrations and the main body, run by small neural networks and OCR shared through
// the process's recognition context. Static functions only; they may be called from several
// threads, never modify the image and never throw. Each answers its neutral result for an empty
// image or when its network is not available.
class ALGORITHM_API CImageRecognizeTool {
public:
    // Kind of document of an 8-bit page (one channel, or three BGR): 0 to 4, the range of
    // Denoise_Type (4 also for no confident answer). -1 when no answer can be given.
    static int RecognizeImageType(cv::Mat& image);

    // Orientation class of the page's text, 0 to 3; 0 when no decision can be made.
    static Text_Rotate_Direction RecognizeTextRotation(cv::Mat& image);

    // Finds the page number; true with its rectangle (input pixels) in pageNumRect. False, with
    // pageNumRect unchanged, when none is found.
    static bool RecognizePageNum(cv::Mat& image, cv::Rect& pageNumRect);

    // Finds handwriting and appends an image of each finding to regions. False when none.
    static bool RecognizeHandWritten(cv::Mat& image, std::vector<cv::Mat>& regions);

    // Finds stamps and appends an image of each finding to regions. False when none.
    static bool RecognizeStamp(cv::Mat& image, std::vector<cv::Mat>& regions);

    // Finds illustrations and appends an image of each finding to regions. False when none.
    static bool RecognizeIllustrationr(cv::Mat& image, std::vector<cv::Mat>& regions);

    // The main text body of the page in input pixels; an empty rectangle when none is found.
    static cv::Rect RecognizeMainBody(cv::Mat& image);

protected:
    CImageRecognizeTool() = default;
};
