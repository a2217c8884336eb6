#include "internal/ImageChecks.h"

namespace algorithm {

bool IsEmptyImage(const cv::Mat& image) {
    return image.data == nullptr || image.dims == 0 || image.total() == 0;
}

bool HasOnlyBlackAndWhite(const cv::Mat& grey) {
    if (IsEmptyImage(grey) || grey.type() != CV_8UC1) return false;
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        // Branch-free per row, so the compiler vectorises it; the row is judged as a whole.
        unsigned other = 0;
        for (int x = 0; x < grey.cols; ++x) other |= static_cast<unsigned>(row[x] != 0 && row[x] != 255);
        if (other != 0) return false;
    }
    return true;
}

}  // namespace algorithm
