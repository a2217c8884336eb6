// Black scanner borders.
//
// A run works on private copies of the page:
//  1. Large-border pass. The unblurred grey page is binarised with Otsu's threshold (dark 255)
//     and dilated a little; every component that starts outside the central 60% of the page and
//     is not too big is tested as a bent border shadow, a long edge line or a solid edge block
//     (tests in CImageAlgorithmRemoveBlackBorderBending.cpp). What it finds is painted white on
//     the grey page so the margin pass does not see it again.
//  2. Margin pass. The grey page is blurred, its content box (the page without an 8% margin band)
//     is painted black, and a near-dark mask grows the dark pixels by a few pixels. The content
//     box merges with everything that comes near it into one component far above 2% of the page,
//     so only components in the margin band are judged: thin or small ones are border outright;
//     the rest by position (AnalyseOuterBorder) and shape (IsCurrentBlackBorder and its helpers in
//     CImageAlgorithmRemoveBlackBorderShapes.cpp), dense blobs possibly as bent borders.
// Both passes only append rectangles; nothing is merged.

#include "removal/CImageAlgorithmRemoveBlackBorder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>

#include "internal/CannyEdges.h"
#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"
#include "internal/OtsuThreshold.h"
#include "internal/PageScale.h"
#include "internal/Rounding.h"
#include "internal/RunComponents.h"
#include "removal/detail/DarkMasks.h"
#include "removal/detail/MarginBand.h"

namespace {

// Base values of the scaled members (pixels or dark-pixel counts on an A4 page at 300 dpi).
constexpr int kBaseDarkLimit = 200;
constexpr int kBaseLargeDarkLimit = 2000;
constexpr int kBaseMediumSize = 50;
constexpr int kBaseSmallSize = 30;
constexpr int kBaseThinSize = 10;
constexpr int kBasePageNumSize = 35;
constexpr float kBaseMaskDistance = 8.0f;
constexpr int kLeastMaskDistance = 2;

// Margin pass: a component lower than this many pixels needs half of darkLimit dark pixels to
// be looked at; components above this share of the page are the content box and its neighbours.
constexpr int kLowComponentHeight = 10;
constexpr double kLargestMarginShare = 0.02;
// Dense small blobs (both fill ratios above this, under this share of the page) are tried as
// bent borders.
constexpr float kDenseFill = 0.9f;
constexpr float kSmallBlobShare = 0.005f;

// Edge image of the margin pass: Canny thresholds (3 x 3 Sobel aperture, L1 gradient norm; traced
// row by row, so that a large scan gets no page-sized gradient images).
constexpr double kCannyLow = 0.0;
constexpr double kCannyHigh = 255.0;

// Page-number candidate boxes: the bottom-left box is this share of the width wide, the
// bottom-right one starts at the other share.
constexpr float kPageNumLeftShare = 0.3f;
constexpr float kPageNumRightStart = 0.7f;

// Large-border pass, lengths at scale 1 in pixels.
constexpr int kDilateWidth = 5;  // cross-shaped dilation of the dark mask
constexpr int kDilateHeight = 3;
constexpr int kLineWidthBase = 20;  // a border line is up to round(20 x scale) + 4 wide
constexpr int kLineWidthExtra = 4;
constexpr int kEdgeNearBase = 10;    // "at the edge"
constexpr int kEdgeBandBase = 30;    // "near the edge"
constexpr int kMinAreaBase = 240;    // smallest component, pixels
constexpr float kCentralLow = 0.2f;  // central window of the page, shares of width/height
constexpr float kCentralHigh = 0.8f;
constexpr float kLargestShare = 0.1f;  // larger components are page content
// Long horizontal lines: wider than a third of the page within 10% of top or bottom, or wider
// than a fifth within 5%; long vertical lines: higher than a tenth within 10% of a side.
constexpr int kWideDivisor = 3;
constexpr double kNearTopShare = 0.1;
constexpr double kNearBottomShare = 0.9;
constexpr int kRatherWideDivisor = 5;
constexpr double kVeryNearTopShare = 0.05;
constexpr double kVeryNearBottomShare = 0.95;
constexpr int kTallDivisor = 10;
constexpr double kNearLeftShare = 0.1;
constexpr double kNearRightShare = 0.9;

constexpr uchar kWhite = 255;
constexpr uchar kBlack = 0;

}  // namespace

CImageAlgorithmRemoveBlackBorder::CImageAlgorithmRemoveBlackBorder()
    : lightThreshold(algorithm::kPaperWhiteLevel),
      scale(1.0f),
      darkLimit(kBaseDarkLimit),
      largeDarkLimit(kBaseLargeDarkLimit),
      mediumSize(kBaseMediumSize),
      smallSize(kBaseSmallSize),
      thinSize(kBaseThinSize),
      pageNumSize(kBasePageNumSize),
      marginRatio(0.08f),
      maskDistance(8),
      contentLeft(0),
      contentRight(0),
      contentTop(0),
      contentBottom(0) {}

CImageAlgorithmRemoveBlackBorder::~CImageAlgorithmRemoveBlackBorder() = default;
CImageAlgorithmRemoveBlackBorder::CImageAlgorithmRemoveBlackBorder(const CImageAlgorithmRemoveBlackBorder&) =
    default;
CImageAlgorithmRemoveBlackBorder& CImageAlgorithmRemoveBlackBorder::operator=(
    const CImageAlgorithmRemoveBlackBorder&) = default;

bool CImageAlgorithmRemoveBlackBorder::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;
    return RecognizeBlackBorder(image);
}

std::vector<cv::Rect> CImageAlgorithmRemoveBlackBorder::GetBlackBorderRegions() const {
    return borderRegions;
}

bool CImageAlgorithmRemoveBlackBorder::RecognizeBlackBorder(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    cv::Mat grey;
    cv::Mat dark;
    cv::Mat nearDark;
    if (!Preprocess(image, grey, dark, nearDark)) return false;
    // Canny edges of the prepared grey page, computed when the first component needs its edge
    // ratio: most pages have few margin components and many have none.
    cv::Mat edges;

    // Components of the margin band from the mask's runs: no page-sized label image.
    const algorithm::RunComponents components(nearDark);
    const cv::Mat& stats = components.Stats();
    const int count = components.Count();
    const int rows = image.rows;
    const int cols = image.cols;
    const double pixels = static_cast<double>(rows) * static_cast<double>(cols);
    for (int label = 1; label < count; ++label) {
        const cv::Rect R(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                         stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        const int A = stats.at<int>(label, cv::CC_STAT_AREA);
        const int darkCount = cv::countNonZero(dark(R));
        if ((R.height < kLowComponentHeight && darkCount < darkLimit / 2) ||
            A > kLargestMarginShare * pixels) {
            continue;
        }
        if (R.width < thinSize || R.height < thinSize ||
            (R.width < smallSize && R.height < smallSize && darkCount < darkLimit)) {
            borderRegions.push_back(R);
            continue;
        }
        if (AnalyseOuterBorder(R, cols, rows, darkCount, darkLimit)) continue;
        float rowFill = 0.0f;
        float columnFill = 0.0f;
        if (!ComputeReduceVal(dark(R), R.height, R.width, rowFill, columnFill)) continue;
        // The edge ratio only counts for elongated components outside the page-number boxes.
        float edgeRatio = 0.0f;
        if (UsesEdgeRatio(R)) {
            if (edges.empty()) algorithm::CannyEdges(grey, edges, kCannyLow, kCannyHigh);
            // A near-dark component always holds a dark pixel; the guard keeps the ratio finite.
            if (darkCount > 0) {
                edgeRatio = static_cast<float>(cv::countNonZero(edges(R))) / static_cast<float>(darkCount);
            }
        }
        if (IsCurrentBlackBorder(nearDark, R, A, edgeRatio, darkCount, rowFill, columnFill)) {
            borderRegions.push_back(R);
        } else if (rowFill > kDenseFill && columnFill > kDenseFill &&
                   static_cast<float>(A) / static_cast<float>(pixels) < kSmallBlobShare) {
            AnalyzeBendingPieces(components.ComponentMask(label, R), nearDark.size(), R, A);
        }
    }
    return true;
}

bool CImageAlgorithmRemoveBlackBorder::Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& dark,
                                                  cv::Mat& nearDark) {
    // 8-bit grey or BGR only: other pages have no defined grey level here.
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;
    if (!algorithm::MakeBlueFirstGrey(image, grey)) return false;
    if (grey.data == image.data) grey = grey.clone();  // painted below: never the caller's pixels

    scale = algorithm::LongSideScale(image);
    darkLimit = algorithm::ScaleThreshold(kBaseDarkLimit, scale);
    largeDarkLimit = algorithm::ScaleThreshold(kBaseLargeDarkLimit, scale);
    mediumSize = algorithm::ScaleThreshold(kBaseMediumSize, scale);
    smallSize = algorithm::ScaleThreshold(kBaseSmallSize, scale);
    thinSize = algorithm::ScaleThreshold(kBaseThinSize, scale);
    pageNumSize = algorithm::ScaleThreshold(kBasePageNumSize, scale);

    RecognizeLargerBorder(grey);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.0);
    if (!ExtractBorderContent(grey)) return false;

    algorithm::MakeDarkImage(grey, lightThreshold, dark);

    maskDistance = std::max(kLeastMaskDistance, static_cast<int>(kBaseMaskDistance * scale));
    algorithm::MakeNearDarkMask(dark, maskDistance, nearDark);
    return true;
}

bool CImageAlgorithmRemoveBlackBorder::ExtractBorderContent(cv::Mat grey) {
    if (algorithm::IsEmptyImage(grey) || grey.channels() != 1) return false;
    const algorithm::ContentBox box = algorithm::MarginContentBox(grey.rows, grey.cols, marginRatio);
    contentLeft = box.left;
    contentRight = box.right;
    contentTop = box.top;
    contentBottom = box.bottom;
    if (!box.HasArea()) return false;

    const int rows = grey.rows;
    const int cols = grey.cols;
    // The bottom-left box is as high as the top band less one row (the bottom band has nearly
    // the same height).
    pageNumRegions.emplace_back(
        0, contentBottom, static_cast<int>(static_cast<float>(cols) * kPageNumLeftShare), contentTop - 1);
    const cv::Point cornerA(static_cast<int>(static_cast<float>(cols) * kPageNumRightStart), contentBottom);
    const cv::Point cornerB(cols - 1, rows - 1);
    pageNumRegions.emplace_back(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y),
                                std::abs(cornerA.x - cornerB.x), std::abs(cornerA.y - cornerB.y));

    grey(box.Box()).setTo(kBlack);
    return true;
}

bool CImageAlgorithmRemoveBlackBorder::RecognizeLargerBorder(cv::Mat& grey) {
    if (algorithm::IsEmptyImage(grey) || grey.channels() != 1) return false;
    const int rows = grey.rows;
    const int cols = grey.cols;

    // Otsu's level computed once and applied as a fixed inverted threshold: the same mask as
    // THRESH_OTSU, with a cheaper histogram of the mostly white page.
    cv::Mat large;
    cv::threshold(grey, large, algorithm::OtsuThreshold(grey), kWhite, cv::THRESH_BINARY_INV);
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(kDilateWidth, kDilateHeight));
    cv::dilate(large, large, cross, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());

    const int lineWidth = algorithm::ScaleThreshold(kLineWidthBase, scale) + kLineWidthExtra;
    const int edgeNear = algorithm::ScaleThreshold(kEdgeNearBase, scale);
    const int edgeBand = algorithm::ScaleThreshold(kEdgeBandBase, scale);
    const int minArea = algorithm::ScaleThreshold(kMinAreaBase, scale);
    const int centralLeft = static_cast<int>(static_cast<float>(cols) * kCentralLow);
    const int centralRight = static_cast<int>(static_cast<float>(cols) * kCentralHigh);
    const int centralTop = static_cast<int>(static_cast<float>(rows) * kCentralLow);
    const int centralBottom = static_cast<int>(static_cast<float>(rows) * kCentralHigh);
    const float pixels = static_cast<float>(rows) * static_cast<float>(cols);

    const algorithm::RunComponents components(large);
    const cv::Mat& stats = components.Stats();
    const int count = components.Count();
    for (int label = 1; label < count; ++label) {
        const int x = stats.at<int>(label, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(label, cv::CC_STAT_TOP);
        const int w = stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        const int A = stats.at<int>(label, cv::CC_STAT_AREA);
        const cv::Rect R(x, y, w, h);
        if (A < minArea) continue;
        if (x > centralLeft && x < centralRight && y > centralTop && y < centralBottom) continue;
        if (static_cast<float>(A) / pixels > kLargestShare) continue;

        // The label form of the bending test, on the component's own mask from the runs.
        bool bending = IsProbablyBendingBorder(large, R, A, edgeNear, edgeBand);
        cv::Mat component;
        if (!bending && MayBeBendingFrame(R, A, large.size())) {
            component = components.ComponentMask(label, R);
            bending = IsBendingFrame(component, large, R, A, lineWidth);
        }
        if (bending) {
            if (component.empty()) component = components.ComponentMask(label, R);
            AnalyzeBendingPieces(component, large.size(), R, A);
        } else if ((w > cols / kWideDivisor &&
                    (y < kNearTopShare * rows || y + h > kNearBottomShare * rows)) ||
                   (w > cols / kRatherWideDivisor &&
                    (y < kVeryNearTopShare * rows || y + h > kVeryNearBottomShare * rows))) {
            if (!AnalyseLongLineHorizontal(large, R, A, lineWidth)) AnalyseSolidBorder(large, R, A, edgeNear);
        } else if (h > rows / kTallDivisor && (x < kNearLeftShare * cols || x + w > kNearRightShare * cols)) {
            if (!AnalyseLongLineVertical(large, R, A, lineWidth)) AnalyseSolidBorder(large, R, A, edgeNear);
        }
    }

    // Every region so far, earlier runs' included, is paper for the margin pass.
    const cv::Rect page(0, 0, cols, rows);
    for (const cv::Rect& region : borderRegions) {
        const cv::Rect inside = region & page;
        if (inside.width > 0 && inside.height > 0) grey(inside).setTo(kWhite);
    }
    return true;
}
