// Page outline of a scan.
//
// The grey page is blurred lightly, its Canny edges are closed with a 3 x 3 rectangle, and every
// long edge contour is drawn into an outline mask. The longest contour that spans most of the page
// both ways, is nearly closed and has about the perimeter of its enclosing rectangle is the sheet
// outline: an upright, clean rectangle gives its four corners directly; otherwise the corner
// features of the outline nearest to the four image corners, pushed outward by half the feature
// window, are taken when they form a convex quadrilateral covering the outline.
//
// When that gives no corners, the long straight segments of the outline mask are sorted into top,
// bottom, left and right page edges (the outermost of each kind wins), a missing edge is replaced
// by the image border, and the four crossings of the edges are the corners.

#include "geometry/CImageAlgorithmFindOuterContour.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "common/CImageAlgorithmCommon.h"
#include "geometry/detail/LongContour.h"
#include "geometry/detail/OutlineCornerFeatures.h"
#include "internal/CannyEdges.h"
#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"
#include "internal/RectAngle.h"
#include "internal/Rounding.h"

namespace {

using Segment = cv::Vec<int, 4>;

// Canny thresholds of the edge image (grey levels; 3 x 3 Sobel aperture, after a 3 x 3 Gaussian
// blur).
constexpr double kCannyLow = 50.0;
constexpr double kCannyHigh = 100.0;
// Side of the closing rectangle, pixels.
constexpr int kCloseSide = 3;

// Value and line thickness (pixels) of the contours drawn into the outline mask.
const cv::Scalar kOutlineValue(255);
constexpr int kMaskThickness = 2;
constexpr int kOutlineThickness = 1;

// A contour is drawn into the mask only when its open length, or one side of its bounding box,
// reaches this fraction of the shorter image side.
constexpr double kLongContourFraction = 1.0 / 5.0;
// The sheet outline spans at least this fraction of the shorter image side in both directions.
constexpr double kSheetSpanFraction = 0.4;
// Its closed perimeter lies within [0.9, 1.1) of its enclosing rectangle's perimeter, and within
// (0.95, 1.05) of its open length (the outline is nearly closed).
constexpr double kRectPerimeterLow = 0.9;
constexpr double kRectPerimeterHigh = 1.1;
constexpr double kClosedRatioLow = 0.95;
constexpr double kClosedRatioHigh = 1.05;

// Area of the outline over the area of its enclosing rectangle: at or below kMinFill the outline is
// no sheet; above kCleanFill, with a folded angle under kUprightDegrees, it is an upright rectangle
// whose corners are the rectangle's.
constexpr double kMinFill = 0.75;
constexpr double kCleanFill = 0.99;
constexpr float kUprightDegrees = 0.01f;

// Corner features: the window side is kFeatureWindowRef pixels on the reference page (scaled by
// max(rows, cols) / 3508 and truncated); at most kMaxFeatures corners, quality kFeatureQuality of
// the best one, kFeatureSpacing windows apart. Found corners are pushed outward by half a window.
constexpr float kFeatureWindowRef = 21.0f;
constexpr int kMaxFeatures = 20;
constexpr double kFeatureQuality = 0.01;
constexpr double kFeatureSpacing = 1.2;
constexpr float kPushFraction = 0.5f;
// The pushed quadrilateral must cover more than this fraction of the outline's area.
constexpr double kMinCoverage = 0.9;

// Edge lines: Hough votes, minimum length as a fraction of the shorter side, largest gap (pixels),
// merge distance on the reference page (pixels, scaled by max(rows, cols) / 3508).
constexpr int kEdgeHoughVotes = 100;
constexpr double kEdgeMinLengthFraction = 1.0 / 10.0;
constexpr double kEdgeMaxGapPx = 20.0;
constexpr float kEdgeMergeDistanceRef = 10.0f;
// A page edge lies strictly inside the band between this fraction of a side and the middle.
constexpr double kBorderMarginFraction = 1.0 / 1000.0;

// Distance of a corner feature from an image corner.
float CornerDistance(const cv::Point2f& feature, const cv::Point2f& imageCorner) {
    cv::Point_<float> a = feature;
    cv::Point_<float> b = imageCorner;
    return CImageAlgorithmCommon::GetPointDistance(a, b);
}

// The detected corner nearest to an image corner. On equal distances the corner detected first
// wins: the detector lists corners by falling strength, so that is the stronger one.
cv::Point2f NearestFeature(const std::vector<cv::Point2f>& features, const cv::Point2f& imageCorner) {
    size_t best = 0;
    float bestDistance = CornerDistance(features[0], imageCorner);
    for (size_t i = 1; i < features.size(); ++i) {
        const float distance = CornerDistance(features[i], imageCorner);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return features[best];
}

float MidX(const Segment& s) { return static_cast<float>(s[0] + s[2]) * 0.5f; }
float MidY(const Segment& s) { return static_cast<float>(s[1] + s[3]) * 0.5f; }

// Which page edges a segment may be, and the outermost segment of each edge so far.
struct EdgeCandidates {
    bool hasTop = false, hasBottom = false, hasLeft = false, hasRight = false;
    Segment top, bottom, left, right;
};

// FindOuterLine: the first segment of an edge is kept until a later one lies strictly further out
// (the value given is its position along the edge's normal, outward = smaller when smallerIsOuter).
void FindOuterLine(const Segment& segment, float position, bool smallerIsOuter, bool& has, Segment& edge,
                   float& edgePosition) {
    if (!has || (smallerIsOuter ? position < edgePosition : position > edgePosition)) {
        has = true;
        edge = segment;
        edgePosition = position;
    }
}

// ReplaceLineWithBorder: the image border of a side without an edge (W columns, R rows).
void ReplaceLineWithBorder(EdgeCandidates& edges, int cols, int rows) {
    if (!edges.hasTop) edges.top = Segment(0, 0, cols - 1, 0);
    if (!edges.hasBottom) edges.bottom = Segment(0, rows - 1, cols - 1, rows - 1);
    if (!edges.hasLeft) edges.left = Segment(0, 0, 0, rows - 1);
    if (!edges.hasRight) edges.right = Segment(cols - 1, 0, cols - 1, rows - 1);
}

}  // namespace

CImageAlgorithmFindOuterContour::CImageAlgorithmFindOuterContour() = default;
CImageAlgorithmFindOuterContour::~CImageAlgorithmFindOuterContour() = default;
CImageAlgorithmFindOuterContour::CImageAlgorithmFindOuterContour(const CImageAlgorithmFindOuterContour&) =
    default;
CImageAlgorithmFindOuterContour& CImageAlgorithmFindOuterContour::operator=(
    const CImageAlgorithmFindOuterContour&) = default;

bool CImageAlgorithmFindOuterContour::Excute(cv::Mat& image) {
    // A page of two channels has no grey reading: answer it like an empty one instead of letting
    // the colour conversion raise.
    const algorithm::InputFit fit = algorithm::CheckInput(image, algorithm::kGreyBgrOrBgraPage);
    if (fit == algorithm::InputFit::Empty || fit == algorithm::InputFit::OtherChannels) return false;
    return ExcuteFinding(image);
}

std::vector<cv::Point_<float>> CImageAlgorithmFindOuterContour::GetOuterPoints() const { return outerPoints; }

bool CImageAlgorithmFindOuterContour::ExcuteFinding(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    cv::Mat outlineMask;
    if (!Preprocess(image, outlineMask)) return false;
    constexpr size_t kCorners = 4;
    if (outerPoints.size() == kCorners) return true;

    Segment top, bottom, left, right;
    if (!FindOuterFourLines(outlineMask, top, bottom, left, right)) return false;
    GetOuterCrossPoints(image, top, bottom, left, right);
    return CImageAlgorithmCommon::IsConvexQuadrilateral(outerPoints);
}

bool CImageAlgorithmFindOuterContour::Preprocess(cv::Mat& image, cv::Mat& outlineMask) {
    if (algorithm::IsEmptyImage(image)) return false;
    // Edges of the red-first grey reading blurred by the 3 x 3 Gaussian: the grey reading, the
    // blur and the gradient are made a few rows at a time, only the edge image is page-sized.
    cv::Mat edges;
    algorithm::BlurredGreyCannyEdges(image, edges, kCannyLow, kCannyHigh);
    cv::morphologyEx(edges, edges, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kCloseSide, kCloseSide)));

    Contours contours;
    int bestIndex = -1;
    FindLargeContour(edges, contours, bestIndex, outlineMask);
    // The contours hold all that is needed of the edges; on a large scan a page-sized image less
    // while the corners are sought.
    edges.release();
    if (bestIndex == -1) return true;
    return FindCornersFromMaxContour(image, contours, bestIndex);
}

void CImageAlgorithmFindOuterContour::FindLargeContour(cv::Mat& closedEdges, Contours& contours,
                                                       int& bestIndex, cv::Mat& outlineMask) {
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(closedEdges, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    const double shortSide = std::min(closedEdges.rows, closedEdges.cols);
    const double longLimit = shortSide * kLongContourFraction;
    const double spanLimit = shortSide * kSheetSpanFraction;
    outlineMask = cv::Mat::zeros(closedEdges.size(), CV_8UC1);
    double bestLength = 0.0;
    bestIndex = -1;

    for (size_t i = 0; i < contours.size(); ++i) {
        const std::vector<cv::Point>& contour = contours[i];
        if (!algorithm::IsLongContour(contour, longLimit)) continue;
        const cv::Rect box = cv::boundingRect(contour);
        const double length = cv::arcLength(contour, false);
        if (box.width >= spanLimit && box.height >= spanLimit && length > bestLength) {
            const cv::RotatedRect rect = cv::minAreaRect(contour);
            const double rectPerimeter = 2.0 * (static_cast<double>(rect.size.width) + rect.size.height);
            const double closedLength = cv::arcLength(contour, true);
            if (rectPerimeter > 0.0) {
                const double toRect = closedLength / rectPerimeter;
                const double toOpen = closedLength / length;
                if (toRect >= kRectPerimeterLow && toRect < kRectPerimeterHigh && toOpen > kClosedRatioLow &&
                    toOpen < kClosedRatioHigh) {
                    bestIndex = static_cast<int>(i);
                    bestLength = length;
                }
            }
        }
        cv::drawContours(outlineMask, contours, static_cast<int>(i), kOutlineValue, kMaskThickness,
                         cv::LINE_8);
    }
}

bool CImageAlgorithmFindOuterContour::FindCornersFromMaxContour(cv::Mat& image, Contours& contours,
                                                                int bestIndex) {
    if (algorithm::IsEmptyImage(image)) return false;
    if (bestIndex < 0 || static_cast<size_t>(bestIndex) >= contours.size()) return false;
    const std::vector<cv::Point>& contour = contours[static_cast<size_t>(bestIndex)];

    const cv::RotatedRect rect = algorithm::FoldedRotatedRect(cv::minAreaRect(contour));
    const double rectArea = static_cast<double>(rect.size.width) * rect.size.height;
    const double area = cv::contourArea(contour);
    if (rectArea <= 0.0) return true;
    const double fill = area / rectArea;
    if (fill <= kMinFill) return true;

    cv::Mat outline = cv::Mat::zeros(image.size(), CV_8UC1);
    cv::drawContours(outline, contours, bestIndex, kOutlineValue, kOutlineThickness, cv::LINE_8);

    if (std::fabs(rect.angle) < kUprightDegrees && fill > kCleanFill) {
        const float halfW = rect.size.width / 2.0f;
        const float halfH = rect.size.height / 2.0f;
        const cv::Point2f c = rect.center;
        outerPoints.emplace_back(c.x - halfW, c.y - halfH);
        outerPoints.emplace_back(c.x + halfW, c.y - halfH);
        outerPoints.emplace_back(c.x + halfW, c.y + halfH);
        outerPoints.emplace_back(c.x - halfW, c.y + halfH);
        return true;
    }

    const int window = static_cast<int>(algorithm::LongSideScale(image) * kFeatureWindowRef);
    // A page under about 170 pixels has no feature window left; the detector would refuse it, so
    // such a page simply has no corner features.
    if (window < 1) return true;
    // The minimum-eigenvalue corner detector with no mask; computed only near the outline, with
    // the same corners as cv::goodFeaturesToTrack.
    const std::vector<cv::Point2f> features = algorithm::OutlineCornerFeatures(
        outline, kMaxFeatures, kFeatureQuality, window * kFeatureSpacing, window);
    if (features.empty()) return true;

    const float lastX = static_cast<float>(image.cols - 1);
    const float lastY = static_cast<float>(image.rows - 1);
    cv::Point2f topLeft = NearestFeature(features, cv::Point2f(0.0f, 0.0f));
    cv::Point2f bottomLeft = NearestFeature(features, cv::Point2f(0.0f, lastY));
    cv::Point2f topRight = NearestFeature(features, cv::Point2f(lastX, 0.0f));
    cv::Point2f bottomRight = NearestFeature(features, cv::Point2f(lastX, lastY));

    const float push =
        static_cast<float>(algorithm::RoundHalfAwayFromZero(static_cast<float>(window) * kPushFraction));
    topLeft += cv::Point2f(-push, -push);
    topRight += cv::Point2f(push, -push);
    bottomRight += cv::Point2f(push, push);
    bottomLeft += cv::Point2f(-push, push);
    std::vector<cv::Point_<float>> candidate{topLeft, topRight, bottomRight, bottomLeft};

    if (area > 0.0 && CImageAlgorithmCommon::IsConvexQuadrilateral(candidate) &&
        cv::contourArea(candidate) / area > kMinCoverage) {
        outerPoints = candidate;
    }
    return true;
}

bool CImageAlgorithmFindOuterContour::FindOuterFourLines(cv::Mat& outlineMask, Segment& top, Segment& bottom,
                                                         Segment& left, Segment& right) {
    if (algorithm::IsEmptyImage(outlineMask)) return false;
    const int rows = outlineMask.rows;
    const int cols = outlineMask.cols;
    const double minLength = std::min(rows, cols) * kEdgeMinLengthFraction;
    std::vector<Segment> segments;
    cv::HoughLinesP(outlineMask, segments, 1.0, CV_PI / 180.0, kEdgeHoughVotes, minLength, kEdgeMaxGapPx);
    if (segments.size() >= 2) {
        const float mergeDistance = algorithm::LongSideScale(outlineMask) * kEdgeMergeDistanceRef;
        CImageAlgorithmCommon::MergeParallelAndClosedLines(segments, mergeDistance, 0);
    }
    if (segments.empty()) return false;

    const double r = rows;
    const double w = cols;
    const double topLow = r * kBorderMarginFraction;
    const double bottomHigh = r - r * kBorderMarginFraction;
    const double leftLow = w * kBorderMarginFraction;
    const double rightHigh = w - w * kBorderMarginFraction;
    EdgeCandidates edges;
    float topY = 0.0f, bottomY = 0.0f, leftX = 0.0f, rightX = 0.0f;
    for (const Segment& s : segments) {
        const double x1 = s[0], y1 = s[1], x2 = s[2], y2 = s[3];
        const bool wide = std::abs(s[2] - s[0]) >= minLength;
        const bool tall = std::abs(s[3] - s[1]) >= minLength;
        if (wide && y1 < r * 0.5 && y2 < r * 0.5 && y1 > topLow && y2 > topLow) {
            FindOuterLine(s, MidY(s), true, edges.hasTop, edges.top, topY);
        }
        if (wide && y1 > r * 0.5 && y2 > r * 0.5 && y1 < bottomHigh && y2 < bottomHigh) {
            FindOuterLine(s, MidY(s), false, edges.hasBottom, edges.bottom, bottomY);
        }
        if (tall && x1 < w * 0.5 && x2 < w * 0.5 && x1 > leftLow && x2 > leftLow) {
            FindOuterLine(s, MidX(s), true, edges.hasLeft, edges.left, leftX);
        }
        if (tall && x1 > w * 0.5 && x2 > w * 0.5 && x1 < rightHigh && x2 < rightHigh) {
            FindOuterLine(s, MidX(s), false, edges.hasRight, edges.right, rightX);
        }
    }
    if (!(edges.hasTop || edges.hasBottom) || !(edges.hasLeft || edges.hasRight)) return false;

    ReplaceLineWithBorder(edges, cols, rows);
    top = edges.top;
    bottom = edges.bottom;
    left = edges.left;
    right = edges.right;
    return true;
}

bool CImageAlgorithmFindOuterContour::GetOuterCrossPoints(cv::Mat& image, Segment& top, Segment& bottom,
                                                          Segment& left, Segment& right) {
    if (algorithm::IsEmptyImage(image)) return false;
    const float w = static_cast<float>(image.cols);
    const float r = static_cast<float>(image.rows);

    cv::Point_<float> topLeft(0.0f, 0.0f);
    CImageAlgorithmCommon::GetCrossPoint(left, top, topLeft);
    topLeft.x = std::max(topLeft.x, 0.0f);
    topLeft.y = std::max(topLeft.y, 0.0f);

    cv::Point_<float> bottomLeft(0.0f, r - 1.0f);
    CImageAlgorithmCommon::GetCrossPoint(left, bottom, bottomLeft);
    if (bottomLeft.x < 0.0f) bottomLeft.x = 0.0f;
    if (bottomLeft.y >= r) bottomLeft.y = r - 1.0f;

    cv::Point_<float> topRight(w - 1.0f, 0.0f);
    CImageAlgorithmCommon::GetCrossPoint(right, top, topRight);
    if (topRight.x >= w) topRight.x = w - 1.0f;
    if (topRight.y < 0.0f) topRight.y = 0.0f;

    cv::Point_<float> bottomRight(w - 1.0f, r - 1.0f);
    CImageAlgorithmCommon::GetCrossPoint(right, bottom, bottomRight);
    if (bottomRight.x >= w) bottomRight.x = w - 1.0f;
    if (bottomRight.y >= r) bottomRight.y = r - 1.0f;

    outerPoints.push_back(topLeft);
    outerPoints.push_back(topRight);
    outerPoints.push_back(bottomRight);
    outerPoints.push_back(bottomLeft);
    return true;
}
