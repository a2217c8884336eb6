#pragma once

// Corner features of a drawn outline: an 8-bit image that is 0 except for thin lines of 255.
//
// cv::goodFeaturesToTrack computes the minimum eigenvalue of the gradient covariance over a
// window at every pixel of the image, which on a page-sized outline image is nearly all the time
// of the page-outline search, although the value is exactly 0 wherever the window and the
// gradient's reach hold no set pixel. Here the image is cut into tiles and the eigenvalues are
// computed only for tiles with a set pixel within that reach, each from a view of the tile with
// enough margin that every value equals the whole-image one; the selection (quality threshold,
// local maxima, strength order, minimum distance) is then the one of cv::goodFeaturesToTrack.
//
// On images of 0 and 255 the covariance sums of a window are sums of few distinct float values
// and come out exact in OpenCV's double accumulators, so the tiled values are bit-identical; the
// outline tests check the whole result against cv::goodFeaturesToTrack on generated outlines and
// random binary images.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

// The corners cv::goodFeaturesToTrack(outline, corners, maxCorners, qualityLevel, minDistance,
// cv::noArray(), blockSize, false) finds (Shi-Tomasi, 3 x 3 Sobel gradients), in its order:
// strongest first, an equal strength taken in descending row-major position. outline: 8-bit,
// one channel, values 0 and 255; blockSize >= 1. An image without set pixels has no corners.
std::vector<cv::Point2f> OutlineCornerFeatures(const cv::Mat& outline, int maxCorners, double qualityLevel,
                                               double minDistance, int blockSize);

}  // namespace algorithm
