#pragma once

// Filling with the paper's colour: what is erased takes the colour of the paper around it, so
// that toned or yellowed paper shows no white squares, and only the marked pixels change, so
// that the paper's texture around a speck stays as it was.

#include <opencv2/core.hpp>

namespace pageclean {

// The paper's colour around region: per channel, the median of the pixels in a ring around it
// that are not ink (ink: 255 in the one-channel mask of the page's size). fallback when the ring
// holds too few paper pixels (region covering the page, page edge, ink all round).
cv::Scalar LocalPaperColour(const cv::Mat& page, const cv::Mat& ink, const cv::Rect& region,
                            const cv::Scalar& fallback);

// Sets the pixels of page(region) where mask (one channel, region's size) is non-zero to colour,
// and marks them in erased (one channel, page's size) when it is not empty.
void FillMasked(cv::Mat& page, const cv::Rect& region, const cv::Mat& mask, const cv::Scalar& colour,
                cv::Mat& erased);

// Grey level of a colour as the page's grey conversion gives it (blue-green-red order).
double GreyOf(const cv::Scalar& colour, int channels);

// Paints the corner wedges that turning a page by angle degrees (about the centre of the canvas,
// as the library turns it) leaves outside the page, in colour.
void FillTurnedCorners(cv::Mat& turned, double angleDegrees, const cv::Scalar& colour);

}  // namespace pageclean
