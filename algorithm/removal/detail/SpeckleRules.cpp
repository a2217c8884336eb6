#include "removal/detail/SpeckleRules.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

#include "internal/AreaReduction.h"
#include "internal/GreyConversion.h"

namespace algorithm {

namespace {

// Blur before thresholding: 3 x 3 Gaussian, sigma derived from the kernel size.
constexpr int kBlurKernel = 3;

// Canny: both hysteresis thresholds, aperture, L1 gradient norm.
constexpr double kCannyLow = 0.0;
constexpr double kCannyHigh = 255.0;
constexpr int kCannyAperture = 3;

// A row or column with more dark samples than this counts as dense.
constexpr int kDenseCount = 1;

// Solid blot: three alternatives, then the common conditions.
constexpr double kBlotRowSpread = 0.45;
constexpr double kBlotEdgePerDark = 0.24;
constexpr int kBlotMinHeight = 40;  // pixels, exclusive
constexpr double kBlotColSpread = 0.7;
constexpr double kBlotDarkFill = 0.2;
constexpr double kBlotSolidFill = 0.62;
constexpr double kBlotFewEdgesPerDark = 0.1;
constexpr double kBlotDarkShareOfFew = 0.75;
constexpr double kBlotMinDarkShare = 0.35;
constexpr double kBlotMaxEdgePerArea = 0.15;

// Sparse line-like mark.
constexpr double kSparseDenseShare = 0.2;
constexpr double kSparseFill = 0.8;
constexpr int kSparseMinHeight = 10;  // pixels, exclusive

// Small isolated dot: dense rows and columns, low, and alone in a tall window around it.
constexpr double kDotFill = 0.87;
constexpr int kDotMaxHeight = 40;        // pixels, exclusive
constexpr int kDotMaxLineCount = 800;    // dark samples in a row or column, exclusive
constexpr int kDotMinWindowMargin = 20;  // pixels above and below, at least
constexpr int kDotWindowHeights = 3;     // window margin in heights of the box
constexpr double kDotAloneShare = 0.93;

// Faint smudge.
constexpr double kSmudgeMaxDarkShare = 0.35;  // inclusive; the solid blot needs more
constexpr int kSmudgeMinHeight = 20;          // pixels, exclusive
constexpr int kSmudgeMaxHeight = 200;         // pixels, exclusive
constexpr int kSmudgeMidLow = 1;              // grey levels counted as mid-dark: [1, 99]
constexpr int kSmudgeMidHigh = 99;
constexpr double kSmudgeMidPerDark = 0.35;
constexpr double kSmudgeEdgePerDark = 0.51;
constexpr double kSmudgeMidPerDarkWithFewEdges = 0.5;
constexpr int kSmudgeMaxEdges = 2000;  // exclusive
constexpr int kSmudgeMinEdges = 250;   // exclusive
constexpr double kSmudgeMinAspect = 0.05;
constexpr double kSmudgeMinGroupFill = 0.3;
constexpr double kSmudgeMaxGroupFill = 0.71;
constexpr double kSmudgeMinDarkShare = 0.15;
constexpr double kSmudgeMaxMidFill = 0.045;
constexpr double kSmudgeMaxDarkFill = 0.2;
constexpr double kSmudgeMaxColSpread = 0.57;

// Grey copy at the reference size: bilinear when enlarging (also for f = 1, which leaves the
// page as it is), area interpolation when shrinking (ReduceByArea: OpenCV's area interpolation
// without its repeated passes over the source rows).
cv::Mat ReferenceSizeGrey(const cv::Mat& image, float factor) {
    cv::Mat grey;
    MakeBlueFirstGrey(image, grey);  // the caller checked the channel count
    cv::Mat resized;
    if (factor < 1.0f)
        ReduceByArea(grey, resized, factor);
    else
        cv::resize(grey, resized, cv::Size(), factor, factor, cv::INTER_LINEAR);
    return resized;
}

// The solid-blot conditions that do not read the edge count: each alternative's own, with the
// height they all ask for, and the common dark share.
bool MayBeSolidBlot(const GroupMeasures& m) {
    const bool flatAndDark =
        m.RowSpread() < kBlotRowSpread && m.ColSpread() < kBlotColSpread && m.DarkFill() > kBlotDarkFill;
    const bool solid = m.DarkFill() > kBlotSolidFill;
    const bool smooth = m.DarkShare() > kBlotDarkShareOfFew;
    return (flatAndDark || solid || smooth) && m.box.height > kBlotMinHeight &&
           m.DarkShare() > kBlotMinDarkShare;
}

// The faint-smudge conditions that read neither the edge count nor the mid-dark count.
bool MayBeFaintSmudge(const GroupMeasures& m) {
    return m.DarkShare() <= kSmudgeMaxDarkShare && m.box.height > kSmudgeMinHeight &&
           m.box.height < kSmudgeMaxHeight && m.Height() / m.Width() > kSmudgeMinAspect &&
           m.GroupFill() > kSmudgeMinGroupFill && m.GroupFill() < kSmudgeMaxGroupFill &&
           m.DarkShare() > kSmudgeMinDarkShare && m.DarkFill() < kSmudgeMaxDarkFill &&
           m.ColSpread() < kSmudgeMaxColSpread;
}

}  // namespace

SpecklePlanes MakeSpecklePlanes(const cv::Mat& image, float factor, double lightThreshold) {
    SpecklePlanes planes;
    cv::GaussianBlur(ReferenceSizeGrey(image, factor), planes.blurred, cv::Size(kBlurKernel, kBlurKernel),
                     0.0);
    cv::threshold(planes.blurred, planes.dark, lightThreshold, 255.0, cv::THRESH_BINARY_INV);
    return planes;
}

cv::Mat SpeckleEdges(const cv::Mat& blurred) {
    cv::Mat edges;
    cv::Canny(blurred, edges, kCannyLow, kCannyHigh, kCannyAperture, false);
    return edges;
}

cv::Mat SpeckleEdgeCandidates(const cv::Mat& blurred) {
    cv::Mat candidates;
    cv::Canny(blurred, candidates, kCannyLow, kCannyLow, kCannyAperture, false);
    return candidates;
}

cv::Mat SpeckleStrongEdges(const cv::Mat& blurred) {
    cv::Mat strong;
    cv::Canny(blurred, strong, kCannyHigh, kCannyHigh, kCannyAperture, false);
    return strong;
}

GroupMeasures MeasureGroup(const cv::Mat& dark, const cv::Rect& box, int area) {
    GroupMeasures m;
    m.box = box;
    m.area = area;
    std::vector<int> colCounts(static_cast<size_t>(box.width), 0);
    m.rowMax = 0;
    m.rowMin = box.width;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const uchar* row = dark.ptr<uchar>(y) + box.x;
        int rowCount = 0;
        for (int x = 0; x < box.width; ++x) {
            const int isDark = row[x] != 0 ? 1 : 0;
            rowCount += isDark;
            colCounts[static_cast<size_t>(x)] += isDark;
        }
        m.darkCount += rowCount;
        m.rowMax = std::max(m.rowMax, rowCount);
        m.rowMin = std::min(m.rowMin, rowCount);
        m.denseRows += rowCount > kDenseCount ? 1 : 0;
    }
    m.colMax = 0;
    m.colMin = box.height;
    for (int count : colCounts) {
        m.colMax = std::max(m.colMax, count);
        m.colMin = std::min(m.colMin, count);
        m.denseCols += count > kDenseCount ? 1 : 0;
    }
    return m;
}

int CountEdges(const cv::Mat& edges, const cv::Rect& box) { return cv::countNonZero(edges(box)); }

bool NeedsEdgeCount(const GroupMeasures& m) { return MayBeSolidBlot(m) || MayBeFaintSmudge(m); }

bool IsSolidBlot(const GroupMeasures& m) {
    const bool flatAndDark = m.RowSpread() < kBlotRowSpread && m.EdgePerDark() < kBlotEdgePerDark &&
                             m.box.height > kBlotMinHeight && m.ColSpread() < kBlotColSpread &&
                             m.DarkFill() > kBlotDarkFill;
    const bool solid = m.DarkFill() > kBlotSolidFill && m.box.height > kBlotMinHeight;
    const bool smooth = m.EdgePerDark() < kBlotFewEdgesPerDark && m.box.height > kBlotMinHeight &&
                        m.DarkShare() > kBlotDarkShareOfFew;
    return (flatAndDark || solid || smooth) && m.DarkShare() > kBlotMinDarkShare &&
           m.EdgePerArea() < kBlotMaxEdgePerArea;
}

bool IsSparseLineMark(const GroupMeasures& m) {
    const bool thinColumns = m.ColsPerHeight() < kSparseDenseShare && m.DenseColShare() < kSparseFill;
    const bool thinRows = m.RowsPerWidth() < kSparseDenseShare && m.DenseRowShare() < kSparseFill;
    return (thinColumns || thinRows) && m.box.height > kSparseMinHeight && m.DenseColShare() > 0.0;
}

bool IsIsolatedDot(const SpecklePlanes& planes, const GroupMeasures& m) {
    if (!(m.DenseRowShare() > kDotFill && m.DenseColShare() > kDotFill && m.box.height < kDotMaxHeight &&
          std::max(m.rowMax, m.colMax) < kDotMaxLineCount)) {
        return false;
    }
    const int margin = std::max(kDotMinWindowMargin, kDotWindowHeights * m.box.height);
    const int top = std::max(0, m.box.y - margin);
    const int bottom = std::min(planes.dark.rows - 1, m.box.y + m.box.height + margin);
    const int windowDark = cv::countNonZero(planes.dark(cv::Rect(m.box.x, top, m.box.width, bottom - top)));
    return windowDark > 0 && static_cast<double>(m.darkCount) / windowDark > kDotAloneShare;
}

bool IsFaintSmudge(const SpecklePlanes& planes, const GroupMeasures& m) {
    if (!(m.DarkShare() <= kSmudgeMaxDarkShare && m.box.height > kSmudgeMinHeight &&
          m.box.height < kSmudgeMaxHeight)) {
        return false;
    }
    int mid = 0;
    for (int y = m.box.y; y < m.box.y + m.box.height; ++y) {
        const uchar* grey = planes.blurred.ptr<uchar>(y) + m.box.x;
        for (int x = 0; x < m.box.width; ++x)
            mid += (grey[x] >= kSmudgeMidLow && grey[x] <= kSmudgeMidHigh) ? 1 : 0;
    }
    const double dark = m.darkCount > 0 ? static_cast<double>(m.darkCount) : 1.0;
    const double midPerDark = mid / dark;
    const bool fewMid = midPerDark < kSmudgeMidPerDark ||
                        (m.EdgePerDark() < kSmudgeEdgePerDark && midPerDark < kSmudgeMidPerDarkWithFewEdges);
    return fewMid && m.edgeCount < kSmudgeMaxEdges && m.Height() / m.Width() > kSmudgeMinAspect &&
           m.GroupFill() > kSmudgeMinGroupFill && m.GroupFill() < kSmudgeMaxGroupFill &&
           m.DarkShare() > kSmudgeMinDarkShare && m.edgeCount > kSmudgeMinEdges &&
           mid / m.BoxArea() < kSmudgeMaxMidFill && m.DarkFill() < kSmudgeMaxDarkFill &&
           m.ColSpread() < kSmudgeMaxColSpread;
}

cv::Rect SpeckleToInputCoordinates(const cv::Rect& rect, float factor) {
    return cv::Rect(static_cast<int>(static_cast<float>(rect.x) / factor),
                    static_cast<int>(static_cast<float>(rect.y) / factor),
                    static_cast<int>(static_cast<float>(rect.width) / factor),
                    static_cast<int>(static_cast<float>(rect.height) / factor));
}

}  // namespace algorithm
