#pragma once

// The two grey weightings of the library, side by side. Both weigh the stored channels with the
// BT.601 luma weights; they differ in which stored channel is taken for red:
//  - blue-first: 0.114 x channel 0 + 0.587 x channel 1 + 0.299 x channel 2 (BGR storage, the
//    order of scanned pages);
//  - red-first: 0.299 x channel 0 + 0.587 x channel 1 + 0.114 x channel 2 (the weights read as if
//    the storage order were red, green, blue).
// A fourth (alpha) channel is ignored by both. Each algorithm documents which one it uses.

#include <opencv2/core.hpp>

namespace algorithm {

// One-channel working copy of an image with the red-first weighting. A 3- or 4-channel image
// (8-bit, 16-bit or float) is mixed; a one-channel image is deep-copied unchanged. Other channel
// counts are outside the contract and make the image library raise its error.
cv::Mat MakeRedFirstGreyCopy(const cv::Mat& image);

// Grey image of a page with the blue-first weighting: grey shares the page's pixels for one
// channel (no copy), a 3- or 4-channel page is mixed into a new image of its depth. grey may be
// image itself. False, grey untouched, for other channel counts, which have no grey weighting.
bool MakeBlueFirstGrey(const cv::Mat& image, cv::Mat& grey);

}  // namespace algorithm
