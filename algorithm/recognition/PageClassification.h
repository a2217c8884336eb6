#pragma once

// The two page classifiers: kind of document and orientation of the text.

#include <opencv2/core.hpp>

class NetHolder;

namespace algorithm {

// Image type 0..4 from the image-type classifier; -1 for an empty image, an empty network or a
// failed inference. Classes 0..3 with a score above 0.6 are answered as they are; higher classes
// and answers of 0.6 or less are 4.
int ClassifyImageType(NetHolder& network, const cv::Mat& image);

// Text orientation class 0..3 from the rotation classifier; 0 for an empty image, an empty
// network, failed inferences or no confident answer. Small images are classified whole; larger
// ones from an upper and a lower window, and from the whole page when the windows disagree.
int ClassifyTextRotation(NetHolder& network, const cv::Mat& image);

}  // namespace algorithm
