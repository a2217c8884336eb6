#pragma once

#include <opencv2/core.hpp>

#include <vector>

class NetHolder;

namespace algorithm {

// Handwriting on a page (8-bit, 1 or 3 channels): text-like ink groups are proposed after ruled
// lines and specks are painted out, grouped into blocks of at most about 1200 pixels of height,
// and each block is run through the handwriting detector. Boxes of class 1 scoring above 0.6 are
// listed once (a box overlapping an earlier one by more than 80% of the smaller is merged into
// it, keeping the larger). Clears the list first. False for an empty page or when no ink group
// qualifies; true otherwise, also when the detector finds nothing or is missing.
bool DetectHandwriting(NetHolder& network, const cv::Mat& page, std::vector<cv::Mat>& quadrilaterals);

}  // namespace algorithm
