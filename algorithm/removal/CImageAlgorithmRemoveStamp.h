#pragma once

#include <opencv2/core.hpp>

#include "frame/AlgorithmExport.h"

// Erases a red seal or stamp inside a region of a colour page that the host names (one found by
// the stamp detector, or drawn by the user): writes a copy of the page with the stamp's pixels
// white and narrows the region to the stamp. The only algorithm of the library that produces a
// cleaned image; the input page is not modified.
//
// Notes:
//  1. Red pixels are found by colour (red channel high, red above green and blue) and by the
//     difference between the red channel and the grey image, which separates red ink from black
//     and grey ink; the two rules are combined as the page size and their agreement suggest.
//     Black text under the stamp has a low red channel and is kept.
//  2. Very light pixels with a red tint (red >= 240, red - blue >= 5) are erased too, which
//     catches the faded rim of a stamp; on a noisy scan the same rule fires on paper pixels, so
//     the narrowed region may stay the whole region while the stamp itself is erased.
//  3. Masks are 8-bit, one channel, 0 or 255, the size of the region.
class ALGORITHM_API CImageAlgorithmRemoveStamp {
public:
    CImageAlgorithmRemoveStamp();
    ~CImageAlgorithmRemoveStamp();
    CImageAlgorithmRemoveStamp(const CImageAlgorithmRemoveStamp& other);
    CImageAlgorithmRemoveStamp& operator=(const CImageAlgorithmRemoveStamp& other);

    // image: 8-bit BGR page. rect: in/out region of the page; it must lie inside the page and end
    // before its last column and last row. out: in/out output page; when it is empty or does not
    // match the page's size and type it becomes a copy of the page, otherwise it keeps its
    // content, so several stamps can be erased one after the other into the same output.
    // True when a stamp was found and erased: its pixels are white in out and rect is narrowed to
    // the bounding box of the erased pixels. False, with rect and out untouched, for an empty or
    // single-channel page, a page of another depth, a region that is empty or not inside the page,
    // a region with fewer than 20 red pixels, and a four-channel page (its red cannot be told
    // from grey).
    bool Excute(cv::Mat& image, cv::Rect& rect, cv::Mat& out);

protected:
    // The stamp search and removal on a non-empty image.
    bool RemoveStamp(cv::Mat& image, cv::Rect& rect, cv::Mat& out);

    // 255 where red >= rMin, redMinusGreen >= rgMin and redMinusBlue >= rbMin (one-channel 8-bit
    // planes of one size; the differences saturated at 0). Empty for empty, multi-channel or
    // mismatched planes.
    cv::Mat ExtractRedPixel(const cv::Mat& red, int rMin, const cv::Mat& redMinusGreen, int rgMin,
                            const cv::Mat& redMinusBlue, int rbMin);

    // Red ink told from grey and black ink: where the Otsu binarisation of the red channel is
    // brighter than the grey image by more than 20 levels. region: BGR; red: its red plane. The
    // colour planes and the red mask are accepted for the caller's symmetry but do not change the
    // result. Empty unless region has three channels and red one.
    cv::Mat DiffRedPixel(const cv::Mat& region, const cv::Mat& red, const cv::Mat& redMinusGreen,
                         const cv::Mat& redMinusBlue, const cv::Mat& redMask);

    // The stamp mask chosen from the colour rule (redMask) and the difference rule (diffMask):
    // their intersection when they agree well enough for the page's size (page: the whole page,
    // for its size), the red mask or its adaptive binarisation otherwise. redCount: set pixels of
    // redMask, positive.
    cv::Mat ChooseBestRedPixel(const cv::Mat& page, const cv::Mat& red, const cv::Mat& redMask,
                               const cv::Mat& diffMask, int redCount);

    // The pixels of redMask whose red level lies above the first steep rise of the red levels'
    // histogram over redMask (at most 155).
    cv::Mat BinarizeRedPixel(const cv::Mat& red, const cv::Mat& redMask);

    // Removes specks from a mask in place: components (8-connected) of fewer than 9 pixels, one
    // pixel wide or high, or of at most 15 pixels without a 3 x 3 box. invert: the specks are the
    // black components and are filled white; otherwise white specks are filled black.
    void FilterNoise(cv::Mat& mask, bool invert);

    // Fills small black holes of a mask white in place: holes (8-connected) of fewer than 4
    // pixels, or of at most 8 pixels that are one pixel wide or high.
    void FillLittleRegion(cv::Mat& mask);
};
