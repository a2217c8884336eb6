// Margin marks: strokes, short bars and pairs of marks in the margin band of a page.
//
// Every run first measures the page against the A4 reference (ComputeParamRate) and scales the
// dark-pixel limits and the mask distance from their base values, so one object gives the same
// limits for the same page however often it runs.
//
// The page is converted to grey and blurred, its content box (the page without a 10% margin
// band) is painted black, and the dark pixels are grown by a few pixels into a near-dark mask.
// Everything near the text block merges with the black box; the other components are judged one
// by one: a mark has a moderate number of dark pixels, lies in the margin band without running
// along a whole edge, and is elongated (a stroke filling its rows but not its columns, or the
// other way round). A lone stroke that lies along the axes must also be nearly alone along its
// long axis; a tilted one need not. A less elongated component that holds about half of the dark
// pixels around it is a candidate for a pair, and two candidates side by side or one above the
// other are reported as one box.

#include "removal/CImageAlgorithmRemoveMark.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"
#include "internal/RectAngle.h"
#include "internal/RunComponents.h"
#include "removal/detail/DarkMasks.h"
#include "removal/detail/MarginBand.h"
#include "removal/detail/OutsideBoxFilter.h"
#include "removal/detail/RowColumnFill.h"

namespace {

constexpr int kBaseMinDark = 200;            // dark pixels on an A4 page at 300 dpi
constexpr int kBaseMaxDark = 3000;           // dark pixels on an A4 page at 300 dpi
constexpr int kBaseMaskDistance = 8;         // pixels on an A4 page at 300 dpi
constexpr float kMaskRateTolerance = 0.25f;  // rate within 1 +- this keeps the base distance
constexpr int kBlurKernel = 3;               // pixels, Gaussian with the sigma OpenCV derives
constexpr int kBlurReach = kBlurKernel / 2;  // pixels

}  // namespace

CImageAlgorithmRemoveMark::CImageAlgorithmRemoveMark()
    : rate(1.0f),
      lightThreshold(algorithm::kPaperWhiteLevel),
      marginRatio(0.1f),
      contentLeft(0),
      contentRight(0),
      contentTop(0),
      contentBottom(0),
      minDark(kBaseMinDark),
      maxDark(kBaseMaxDark),
      maskDistance(kBaseMaskDistance) {}

CImageAlgorithmRemoveMark::~CImageAlgorithmRemoveMark() = default;
CImageAlgorithmRemoveMark::CImageAlgorithmRemoveMark(const CImageAlgorithmRemoveMark&) = default;
CImageAlgorithmRemoveMark& CImageAlgorithmRemoveMark::operator=(const CImageAlgorithmRemoveMark&) = default;

bool CImageAlgorithmRemoveMark::Excute(cv::Mat& image) {
    // A page without a grey level of its own (4 channels, other depths) is refused before the
    // limits change, as the border search refuses it.
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;
    rate = ComputeParamRate(image);
    minDark = algorithm::ScaleThreshold(kBaseMinDark, rate);
    maxDark = algorithm::ScaleThreshold(kBaseMaxDark, rate);
    maskDistance = std::fabs(rate - 1.0f) > kMaskRateTolerance
                       ? algorithm::ScaleThreshold(kBaseMaskDistance, rate)
                       : kBaseMaskDistance;
    return RecognizeMark(image);
}

std::vector<cv::Rect> CImageAlgorithmRemoveMark::GetMarkRegions() const { return markRegions; }

float CImageAlgorithmRemoveMark::ComputeParamRate(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return 1.0f;
    return algorithm::PageScaleFromSides(image.rows, image.cols, algorithm::SideFactorChoice::Graded);
}

namespace {

// Location test: a band wider than half the page and higher than this, or a strip higher than
// this share of the page and wider than this, is not a mark when it touches an edge.
constexpr int kBandHeight = 15;
constexpr double kTallShare = 0.8;
constexpr int kStripWidth = 30;

// Shape of a mark: q = height / width of its rotated rectangle.
constexpr float kMostElongated = 10.0f;  // q beyond 10 or under 0.1: a border line, not a mark
constexpr float kLeastElongated = 0.1f;
constexpr float kFullLines = 0.95f;  // a stroke fills nearly all its rows and few columns
constexpr float kFewLines = 0.4f;
constexpr double kStrokeTall = 4.5;  // q of a lone standing stroke ...
constexpr double kStrokeFlat = 0.2;  // ... and of a lone lying one (not reciprocal)
constexpr double kPairTall = 2.2;    // q of one mark of a pair
constexpr double kPairFlat = 0.45;
constexpr float kTiltedDegrees = 15.0f;  // tilted at least this much: no neighbour test
constexpr int kMergeDistanceBase = 10;   // pixels at rate 1

// Neighbourhood windows reach one length of the mark beyond it on both sides.
constexpr int kWindowLengths = 3;
constexpr double kAloneShare = 0.8;  // the mark's share of the window's dark pixels
constexpr double kPairLow = 0.4;     // about half: a partner of similar size
constexpr double kPairHigh = 0.6;
constexpr double kNothingBeside = 0.9;  // nearly alone along one axis: look along the other

constexpr double kQuarterTurn = 90.0;
constexpr float kFoldLimit = -45.0f;

// Window of kWindowLengths heights centred on R vertically, cut at the bottom of the page.
cv::Rect VerticalWindow(const cv::Rect& R, int rows) {
    cv::Rect window(R.x, std::max(0, R.y - R.height), R.width, kWindowLengths * R.height);
    if (window.y + window.height >= rows) window.height = rows - window.y;
    return window;
}

// Window of kWindowLengths widths centred on R horizontally, cut at the right of the page.
cv::Rect HorizontalWindow(const cv::Rect& R, int cols) {
    cv::Rect window(std::max(0, R.x - R.width), R.y, kWindowLengths * R.width, R.height);
    if (window.x + window.width >= cols) window.width = cols - window.x;
    return window;
}

// darkCount / dark pixels in window; 0 for a window without dark pixels.
double DarkShare(const cv::Mat& dark, const cv::Rect& window, int darkCount) {
    const int around = algorithm::CountSetPixels(dark, window);
    return around > 0 ? static_cast<double>(darkCount) / around : 0.0;
}

}  // namespace

bool CImageAlgorithmRemoveMark::RecognizeMark(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    cv::Mat grey;
    cv::Mat dark;
    cv::Mat nearDark;
    if (!Preprocess(image, grey, dark, nearDark)) return false;

    // The margin band holds few components: they are taken from the mask's runs, without a
    // page-sized label image.
    const algorithm::RunComponents components(nearDark);
    const cv::Mat& stats = components.Stats();
    const int count = components.Count();
    std::vector<cv::Rect> candidates;
    for (int label = 1; label < count; ++label) {
        const cv::Rect R(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                         stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        const int darkCount = cv::countNonZero(dark(R));
        if (darkCount < minDark || darkCount > maxDark) continue;
        if (!AtRightLocation(R, image.size())) continue;

        // The shape is read from the component's own outline: the box may also hold fragments
        // of neighbouring components, whose contours would otherwise be measured instead.
        const cv::Mat own = components.ComponentMask(label, R);
        float angle = 0.0f;
        const float q = ComputeHWScale(own, cv::Rect(0, 0, R.width, R.height), angle);
        if (q > kMostElongated || q < kLeastElongated) continue;

        float rowFill = 0.0f;
        float columnFill = 0.0f;
        if (!ComputeReduceVal(dark(R), R.height, R.width, rowFill, columnFill)) continue;
        if ((rowFill > kFullLines && columnFill < kFewLines) ||
            (rowFill < kFewLines && columnFill > kFullLines) || q > kStrokeTall || q < kStrokeFlat) {
            if (std::fabs(angle) < kTiltedDegrees && !AnalysisProbableMarkNeighbor(dark, R, darkCount))
                continue;
            markRegions.push_back(R);
        } else if (q > kPairTall || q < kPairFlat) {
            AnalysisOppisiteMarks(dark, R, darkCount, candidates);
        }
    }
    MergeOppisiteMarks(candidates, algorithm::ScaleThreshold(kMergeDistanceBase, rate));
    return true;
}

bool CImageAlgorithmRemoveMark::Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& dark, cv::Mat& nearDark) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;
    cv::Mat unblurred;
    if (!algorithm::MakeBlueFirstGrey(image, unblurred)) return false;
    // The content box is painted black below, so the blur is computed in the margin band only
    // (the blurred image never shares the caller's pixels); when black counts as dark, the
    // near-dark mask is set in the whole box, and it too is grown in the band only.
    const algorithm::ContentBox content = algorithm::MarginContentBox(image.rows, image.cols, marginRatio);
    const cv::Rect box = content.HasArea() ? content.Box() : cv::Rect();
    algorithm::FilterOutsideBox(
        unblurred, box, kBlurReach,
        [](const cv::Mat& in, cv::Mat& out) {
            cv::GaussianBlur(in, out, cv::Size(kBlurKernel, kBlurKernel), 0.0);
        },
        0, grey);
    unblurred.release();
    contentLeft = contentRight = contentTop = contentBottom = 0;
    if (!ProcessCenterRegion(grey, contentLeft, contentRight, contentTop, contentBottom)) return false;
    algorithm::MakeDarkImage(grey, lightThreshold, dark);
    cv::Mat black(1, 1, CV_8UC1, cv::Scalar(0)), blackIsDark;
    algorithm::MakeDarkImage(black, lightThreshold, blackIsDark);
    const int distance = maskDistance;
    if (distance <= 0 || blackIsDark.at<uchar>(0, 0) == 0) {
        algorithm::MakeNearDarkMask(dark, distance, nearDark);
        return true;
    }
    algorithm::FilterOutsideBox(
        dark, box, distance - 1,
        [distance](const cv::Mat& in, cv::Mat& out) { algorithm::MakeNearDarkMask(in, distance, out); },
        blackIsDark.at<uchar>(0, 0), nearDark);
    return true;
}

bool CImageAlgorithmRemoveMark::ProcessCenterRegion(cv::Mat& grey, int& left, int& right, int& top,
                                                    int& bottom) {
    if (algorithm::IsEmptyImage(grey)) return false;
    const algorithm::ContentBox box = algorithm::MarginContentBox(grey.rows, grey.cols, marginRatio);
    left = box.left;
    right = box.right;
    top = box.top;
    bottom = box.bottom;
    if (!box.HasArea()) return false;
    grey(box.Box()).setTo(0);
    return true;
}

bool CImageAlgorithmRemoveMark::AtRightLocation(const cv::Rect& R, const cv::Size& size) {
    if (R.width <= 0 || R.height <= 0 || size.width <= 0 || size.height <= 0) return false;
    const int rows = size.height;
    const int cols = size.width;
    const bool inContentRows = R.y + R.height > contentTop && R.y <= contentBottom;
    const bool wideBand = R.width > cols / 2 && R.height > kBandHeight;
    const bool atTopOrBottom =
        (R.y == 0 || R.y + R.height == rows) && R.x > contentLeft && R.x < contentRight;
    const bool verticalOk = inContentRows || (!wideBand && !atTopOrBottom);

    const bool inContentColumns = R.x + R.width > contentLeft && R.x <= contentRight;
    const bool tallStrip = R.height > kTallShare * rows && R.width > kStripWidth;
    const bool atLeftOrRight = (R.x == 0 || R.x + R.width == cols) && R.y > contentTop && R.y < contentBottom;
    const bool horizontalOk = inContentColumns || (!tallStrip && !atLeftOrRight);
    return verticalOk && horizontalOk;
}

float CImageAlgorithmRemoveMark::ComputeHWScale(const cv::Mat& mask, const cv::Rect& R, float& angle) {
    angle = 0.0f;
    if (algorithm::IsEmptyImage(mask) || R.width <= 0 || R.height <= 0) return 0.0f;
    const cv::Rect inside = R & cv::Rect(0, 0, mask.cols, mask.rows);
    if (inside.width <= 0 || inside.height <= 0) return 0.0f;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask(inside), contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty()) return 0.0f;
    // Width and height are read in the [-90, 0) angle convention: they swap with the angle range.
    const cv::RotatedRect box = algorithm::LegacyRotatedRect(cv::minAreaRect(contours[0]));
    angle = box.angle <= kFoldLimit ? static_cast<float>(box.angle + kQuarterTurn) : box.angle;
    // A single-pixel contour has no width: 0 rather than 0 / 0, which would pass every q test.
    if (box.size.width <= 0.0f) return 0.0f;
    return box.size.height / box.size.width;
}

bool CImageAlgorithmRemoveMark::AnalysisProbableMarkNeighbor(const cv::Mat& dark, const cv::Rect& R,
                                                             int darkCount) {
    if (algorithm::IsEmptyImage(dark) || R.width <= 0 || R.height <= 0) return false;
    const cv::Rect window =
        R.height < R.width ? VerticalWindow(R, dark.rows) : HorizontalWindow(R, dark.cols);
    if (window.width > 0 && window.height > 0 && window != R) {
        if (DarkShare(dark, window, darkCount) < kAloneShare) return false;
    }
    return true;
}

void CImageAlgorithmRemoveMark::AnalysisOppisiteMarks(const cv::Mat& dark, const cv::Rect& R, int darkCount,
                                                      std::vector<cv::Rect>& candidates) {
    if (algorithm::IsEmptyImage(dark) || R.width <= 0 || R.height <= 0) return;
    const double vertical = DarkShare(dark, VerticalWindow(R, dark.rows), darkCount);
    if (vertical > kPairLow && vertical < kPairHigh) {
        candidates.push_back(R);
    } else if (vertical > kNothingBeside) {
        const double horizontal = DarkShare(dark, HorizontalWindow(R, dark.cols), darkCount);
        if (horizontal > kPairLow && horizontal < kPairHigh) candidates.push_back(R);
    }
}

void CImageAlgorithmRemoveMark::MergeOppisiteMarks(const std::vector<cv::Rect>& candidates, int distance) {
    const int a = distance;
    std::vector<bool> used(candidates.size(), false);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (used[i]) continue;
        const cv::Rect& p = candidates[i];
        for (size_t j = 0; j < candidates.size(); ++j) {
            if (j == i || used[j]) continue;
            const cv::Rect& o = candidates[j];
            const bool stacked =
                (std::abs(p.y - (o.y + o.height)) <= a || std::abs(o.y - (p.y + p.height)) <= a) &&
                std::abs(p.x - o.x) <= a;
            const bool besideEachOther =
                (std::abs(p.x - (o.x + o.width)) <= a || std::abs(o.x - (p.x + p.width)) <= a) &&
                std::abs(p.y - o.y) <= a;
            if (stacked || besideEachOther) {
                used[i] = true;
                used[j] = true;
                markRegions.push_back(p | o);
                break;
            }
        }
    }
}

bool CImageAlgorithmRemoveMark::ComputeReduceVal(const cv::Mat& region, int height, int width, float& rowFill,
                                                 float& columnFill) {
    return algorithm::ComputeRowColumnFill(region, height, width, rowFill, columnFill);
}
