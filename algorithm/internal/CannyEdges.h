#pragma once

// Canny edges of a page computed row by row. The page outline, the cut line and the black-border
// margin pass trace the edges of a grey page with the 3 x 3 Sobel aperture and the L1 gradient
// (|dx| + |dy|); OpenCV's Canny keeps two 16-bit gradient images and an integer magnitude buffer
// of the whole page on one thread, which on a large scan is several times the page's own size and
// as many passes over memory. Here the gradient, its magnitude and the thinning to local maxima
// are computed for one row at a time from three smoothed rows, and only the edge image itself is
// page-sized: the same edges, bit for bit, as cv::Canny(grey, edges, low, high, 3, false).
//
// Method (OpenCV's): a sample is an edge candidate when its magnitude exceeds the low threshold
// and is a maximum along the gradient direction, quantised to horizontal, vertical or one of the
// diagonals by the tangent of 22.5 degrees in 15-bit fixed point (on the first side of the
// direction strictly greater, on the second side greater or equal for the horizontal and vertical
// directions, strictly greater for the diagonals). Candidates above the high threshold are seeds;
// the edges are the candidates 8-connected to a seed through candidates. Samples outside the page
// have magnitude 0; the Sobel aperture repeats the border samples.

#include <opencv2/core.hpp>

namespace algorithm {

// edges = cv::Canny(grey, edges, low, high, 3, false) for an 8-bit one-channel grey (edges 255,
// the rest 0; the thresholds are swapped when low > high, and both are truncated toward minus
// infinity as OpenCV does). Other types are handed to cv::Canny. An empty grey gives an empty
// edges. edges must not share grey's data.
void CannyEdges(const cv::Mat& grey, cv::Mat& edges, double lowThreshold, double highThreshold);

// The same edges of the red-first grey reading of page (MakeRedFirstGreyCopy) after a 3 x 3
// Gaussian blur with a mirrored border (cv::GaussianBlur, sigma 0, BORDER_REFLECT_101): the grey
// reading and the blur are computed for a few rows at a time as the gradient needs them, so that
// neither a full-size grey copy nor a blurred image is made. page: 8-bit with 1, 3 or 4 channels;
// other pages take the plain route (grey copy, blur, cv::Canny), which gives the same result.
void BlurredGreyCannyEdges(const cv::Mat& page, cv::Mat& edges, double lowThreshold, double highThreshold);

}  // namespace algorithm
