#include "internal/ImageChecks.h"

namespace algorithm {

bool IsEmptyImage(const cv::Mat& image) {
    return image.data == nullptr || image.dims == 0 || image.total() == 0;
}

}  // namespace algorithm
