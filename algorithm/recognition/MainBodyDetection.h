#pragma once

#include <opencv2/core.hpp>

class NetHolder;

namespace algorithm {

// The page's main text body from the main-body detector: the union of its body boxes (class 1),
// moved outwards to margin objects (class 2) beside it; the whole page (0, 0, cols - 1,
// rows - 1) when the detector finds no body or its inference fails. The empty rectangle for an
// empty page or an empty network.
cv::Rect DetectMainBody(NetHolder& network, const cv::Mat& page);

}  // namespace algorithm
