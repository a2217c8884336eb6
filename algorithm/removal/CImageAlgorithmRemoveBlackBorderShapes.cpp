// Black scanner borders: the margin-pass tests of one component of the near-dark mask.
//
// A margin component is judged first by where it lies (AnalyseOuterBorder: against the image
// edges, outside the content columns), then by its shape (IsCurrentBlackBorder): an elongated
// component is border when it is edge-rich, very thin, short and light, alone along its axis, or
// a slanted line; a squarish one never is; one in between is border when it fills its rows but
// not its columns or the other way round (a thick stroke). Page-number boxes at the bottom
// corners get a stricter test, so that page numbers are not taken for border.

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "internal/ImageChecks.h"
#include "internal/PageScale.h"
#include "internal/RectAngle.h"
#include "internal/Rounding.h"
#include "removal/CImageAlgorithmRemoveBlackBorder.h"
#include "removal/detail/DarkMasks.h"
#include "removal/detail/RowColumnFill.h"

namespace {

// AnalyseOuterBorder: fixed pixel distances (not scaled).
constexpr int kAtEdge = 5;          // touching an image edge
constexpr int kNearEdge = 30;       // close to an image edge
constexpr int kLowBandHeight = 15;  // a band wider than half the page must be lower than this
constexpr double kHalfWidth = 0.5;
constexpr double kTallShare = 0.8;  // a component this share of the page high ...
constexpr int kTallWidth = 30;      // ... and wider than this is page content

// IsCurrentBlackBorder: aspect q = height / width.
constexpr float kElongated = 4.0f;  // q above this, or below its inverse, is elongated
constexpr float kFlat = 0.25f;
constexpr double kEdgeRich = 0.75;  // edge pixels per dark pixel of a line drawing
constexpr double kVeryTall = 15.0;  // q of a needle under two page-number widths
constexpr float kTall = 9.9f;       // q of a needle under one page-number width
constexpr float kVeryFlat = 0.11f;  // q of a hair line under one page-number height
constexpr double kThinTall = 5.0;   // q of a short thin stroke
constexpr double kThinFlat = 0.2;
constexpr int kPageNumHeights = 3;    // a page-number-like height lies in [1, 3) page-number sizes
constexpr double kSquarishLow = 0.4;  // q in [0.4, 2.5] is never border
constexpr double kSquarishHigh = 2.5;
constexpr float kFullLines = 0.75f;   // a stroke fills most of its rows ...
constexpr float kEmptyLines = 0.35f;  // ... and few of its columns (or the other way round)

// Neighbourhood windows: the component must hold more than this share of the window's pixels.
constexpr double kAloneShare = 0.8;
constexpr int kVerticalReach = 2;    // heights above and below
constexpr int kHorizontalReach = 1;  // widths left and right

// AnalyseObliqueLine.
constexpr float kAxisParallelDegrees = 1.0f;
constexpr float kLongRatio = 4.0f;
constexpr float kNarrowRatio = 0.15f;
constexpr float kShortNarrowRatio = 0.25f;
constexpr int kShortLineBase = 20;  // pixels at scale 1

}  // namespace

bool CImageAlgorithmRemoveBlackBorder::AnalyseOuterBorder(const cv::Rect& R, int cols, int rows,
                                                          double darkCount, int darkLimit) {
    if (R.width <= 0 || R.height <= 0) return false;
    const int x = R.x;
    const int y = R.y;
    const int w = R.width;
    const int h = R.height;
    if (y + h <= contentTop || y > contentBottom) {
        if (w > kHalfWidth * cols && h > kLowBandHeight) return true;
        if (y < kAtEdge || y + h >= rows - kAtEdge) {
            borderRegions.push_back(R);
            return true;
        }
        if (darkCount < darkLimit && (y < kNearEdge || y + h >= rows - kNearEdge)) {
            borderRegions.push_back(R);
            return true;
        }
    }
    if (x + w > contentLeft && x <= contentRight) return false;
    if (h > kTallShare * rows && w > kTallWidth) return true;
    if (x < kAtEdge || x + w >= cols - kAtEdge) {
        borderRegions.push_back(R);
        return true;
    }
    if (darkCount < darkLimit && x < kNearEdge) {
        borderRegions.push_back(R);
        return true;
    }
    // The right side is recorded whatever its dark count: scanner lids leave more there.
    if (x + w >= cols - kNearEdge) {
        borderRegions.push_back(R);
        return true;
    }
    return false;
}

bool CImageAlgorithmRemoveBlackBorder::ComputeReduceVal(const cv::Mat& region, int height, int width,
                                                        float& rowFill, float& columnFill) {
    return algorithm::ComputeRowColumnFill(region, height, width, rowFill, columnFill);
}

bool CImageAlgorithmRemoveBlackBorder::IsCurrentBlackBorder(const cv::Mat& mask, const cv::Rect& R, int A,
                                                            float edgeRatio, double darkCount, float rowFill,
                                                            float columnFill) {
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return false;
    const int w = R.width;
    const int h = R.height;
    const float q = static_cast<float>(h) / static_cast<float>(w);
    if (q > kElongated || q < kFlat) {
        if (IsProbableInPageNumRegion(R)) return FindInRegionPageNum(mask, R, A, q);
        if (edgeRatio > kEdgeRich) return true;
        if ((w < 2 * pageNumSize && q > kVeryTall) || (w < pageNumSize && q > kTall) ||
            (h < pageNumSize && q < kVeryFlat)) {
            return true;
        }
        if ((w <= smallSize || h <= smallSize) &&
            (darkCount < largeDarkLimit || q > kThinTall || q < kThinFlat)) {
            return true;
        }
        if (h >= pageNumSize && h < kPageNumHeights * pageNumSize) {
            return AnalyseNeighborRegionHorizontal(mask, R, A) && AnalyseNeighborRegionVertical(mask, R, A);
        }
        if (w > mediumSize || h > mediumSize) return AnalyseObliqueLine(mask, R);
        return false;
    }
    if (q >= kSquarishLow && q <= kSquarishHigh) return false;
    return (rowFill > kFullLines && columnFill < kEmptyLines) ||
           (rowFill < kEmptyLines && columnFill > kFullLines);
}

bool CImageAlgorithmRemoveBlackBorder::UsesEdgeRatio(const cv::Rect& R) {
    if (R.width <= 0 || R.height <= 0) return false;
    const float q = static_cast<float>(R.height) / static_cast<float>(R.width);
    return (q > kElongated || q < kFlat) && !IsProbableInPageNumRegion(R);
}

bool CImageAlgorithmRemoveBlackBorder::IsProbableInPageNumRegion(const cv::Rect& R) {
    if (R.width <= 0 || R.height <= 0) return false;
    for (const cv::Rect& box : pageNumRegions) {
        if (box.width <= 0 || box.height <= 0) continue;
        if (box.x <= R.x && R.x + R.width < box.x + box.width && box.y <= R.y &&
            R.y + R.height < box.y + box.height) {
            return true;
        }
    }
    return false;
}

bool CImageAlgorithmRemoveBlackBorder::FindInRegionPageNum(const cv::Mat& mask, const cv::Rect& R, int A,
                                                           float q) {
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return false;
    const int h = R.height;
    if (h < pageNumSize || h >= kPageNumHeights * pageNumSize) {
        return (q < kFlat && AnalyseNeighborRegionHorizontal(mask, R, A)) ||
               (q > kElongated && AnalyseNeighborRegionVertical(mask, R, A));
    }
    return AnalyseNeighborRegionHorizontal(mask, R, A) && AnalyseNeighborRegionVertical(mask, R, A);
}

namespace {

// True when A is more than kAloneShare of the set pixels of mask in window. A window without set
// pixels says nothing about the component (it cannot hold it): false.
bool HoldsMostOf(const cv::Mat& mask, const cv::Rect& window, int A) {
    const int around = algorithm::CountSetPixels(mask, window);
    if (around <= 0) return false;
    return static_cast<double>(A) / around > kAloneShare;
}

}  // namespace

bool CImageAlgorithmRemoveBlackBorder::AnalyseNeighborRegionVertical(const cv::Mat& mask, const cv::Rect& R,
                                                                     int A) {
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return false;
    cv::Rect window(R.x, std::max(0, R.y - kVerticalReach * R.height), R.width,
                    (2 * kVerticalReach + 1) * R.height);
    if (window.y + window.height >= mask.rows) window.height = mask.rows - window.y;
    return HoldsMostOf(mask, window, A);
}

bool CImageAlgorithmRemoveBlackBorder::AnalyseNeighborRegionHorizontal(const cv::Mat& mask, const cv::Rect& R,
                                                                       int A) {
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return false;
    cv::Rect window(std::max(0, R.x - kHorizontalReach * R.width), R.y, (2 * kHorizontalReach + 1) * R.width,
                    R.height);
    if (window.x + window.width >= mask.cols) window.width = mask.cols - window.x;
    return HoldsMostOf(mask, window, A);
}

bool CImageAlgorithmRemoveBlackBorder::AnalyseObliqueLine(const cv::Mat& mask, const cv::Rect& R) {
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return false;
    const cv::Rect inside = R & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.width <= 0 || inside.height <= 0) return false;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask(inside), contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    if (contours.size() != 1) return false;

    // Width and height are read in the [-90, 0) angle convention: they swap with the angle range.
    const cv::RotatedRect box = algorithm::LegacyRotatedRect(cv::minAreaRect(contours[0]));
    const int W = algorithm::RoundHalfAwayFromZero(box.size.width);
    const int H = algorithm::RoundHalfAwayFromZero(box.size.height);
    const float angle = algorithm::FoldRectAngle(box.angle);
    if (W == 0 || H == 0 || std::fabs(angle) < kAxisParallelDegrees) return false;

    const float ratio = static_cast<float>(W) / static_cast<float>(H);
    const int shortLine = algorithm::ScaleThreshold(kShortLineBase, scale);
    return ratio > kLongRatio || ratio < kNarrowRatio || (ratio < kShortNarrowRatio && W < shortLine) ||
           H < shortLine;
}
