/*
 * Turns a paper threshold into the highest dark grey level, then writes the row-wise group mask by
 * thresholding and dilating each row in one HorizontalDilation pass.
 */
#include "internal/RowGrouping.h"

#include <cmath>

#include "internal/HorizontalDilation.h"

namespace algorithm {

namespace {

constexpr double kHighestLevel = 255.0;

}  // namespace

int DarkLevelBelowPaperThreshold(double paperThreshold) {
    // Example: threshold 127.6 gives 127, so samples up to 127 are dark and 128 is paper.
    const double level = std::floor(paperThreshold);
    if (level < 0.0) return -1;
    if (level >= kHighestLevel) return static_cast<int>(kHighestLevel);
    return static_cast<int>(level);
}

void GroupDarkAlongRows(const cv::Mat& grey, int darkLevel, int rowGap, cv::Mat& group) {
    CV_Assert(grey.type() == CV_8UC1);
    group.create(grey.size(), CV_8UC1);
    // group is created before this return, so even the all-zero mask has the image's size.
    if (rowGap <= 0 || darkLevel < 0) {
        group.setTo(0);
        return;
    }
    // Radius rowGap - 1: a gap of 3 reaches 2 columns on each side, a window of 5 samples.
    HorizontalDilation rows(grey.cols, rowGap - 1);
    const uchar level = static_cast<uchar>(darkLevel);
    for (int y = 0; y < grey.rows; ++y) rows.DilateInkRow(grey.ptr<uchar>(y), level, group.ptr<uchar>(y));
}

}  // namespace algorithm
