// Cut line between two facing pages.
//
// The scan is reduced to a working copy of at most 1760 pixels on its long side. Its edges (Canny
// at a maximum-entropy threshold) are traced, and the long contours are drawn into an outline
// mask, whose straight segments are found, merged and sorted into near-vertical and
// near-horizontal lines. A landscape scan is cut vertically, a portrait one horizontally.
//
//  1. Centre line: the long line nearest to the middle of the scan, on the grey copy and then on
//     its binarised copy (the gutter of a book, the fold of a sheet).
//  2. Projection: on the full-size scan, the lightest run of the ink profile in the middle fifth
//     (a white gutter between two text blocks).
//  3. Outer contour: the midline between the outermost page edges left and right (or top and
//     bottom); an image border stands in for a missing edge.
//
// Candidate lines are examined nearest to the position sought first, so that of several lines
// that qualify the one nearest to the middle (or to the page border) is taken.

#include "geometry/CImageAlgorithmFindAutoCutLine.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/CImageAlgorithmCommon.h"
#include "geometry/detail/LongContour.h"
#include "internal/AreaReduction.h"
#include "internal/CannyEdges.h"
#include "internal/GreyConversion.h"
#include "internal/ImageChecks.h"
#include "internal/InputCheck.h"
#include "internal/OtsuThreshold.h"
#include "internal/PageScale.h"
#include "internal/Rounding.h"
#include "internal/SegmentAngle.h"

namespace {

using Segment = cv::Vec<int, 4>;

// Long side of the working copy, pixels.
constexpr float kWorkingLongSide = 1760.0f;
// Side of the Gaussian blur, pixels (the edges use the 3 x 3 Sobel aperture).
constexpr int kBlurSide = 3;
// Low Canny threshold = the maximum-entropy level divided by this.
constexpr double kCannyLowDivisor = 3.0;
// Value of ink in the binarised copy and of the contours in the mask; mask line thickness.
constexpr double kInkValue = 255.0;
constexpr int kMaskThickness = 2;
// Contours shorter than this fraction of the working copy's short side, in length and in both
// bounding-box sides, are left out of the mask.
constexpr double kLongContourFraction = 1.0 / 5.0;

// Segments of the mask: Hough votes, minimum length as a fraction of the short side, largest
// gap (pixels); merge distance on the reference page (pixels, scaled by long side / 3508) and
// angle tolerance (degrees).
constexpr int kHoughVotes = 50;
constexpr double kMinSegmentFraction = 1.0 / 10.0;
constexpr double kMaxGapPx = 10.0;
constexpr float kMergeDistanceRef = 20.0f;
constexpr int kMergeAngleTolerance = 2;
// Angle classes, whole degrees (absolute): vertical 85..95, horizontal up to 5 or from 175.
constexpr int kVerticalLow = 85;
constexpr int kVerticalHigh = 95;
constexpr int kHorizontalHigh = 5;
constexpr int kHorizontalLowAlt = 175;

// Centre line: longer than a third of the scan, middle within a tenth of the middle.
constexpr double kCentreMinLengthDivisor = 3.0;
constexpr double kCentreMaxOffsetDivisor = 10.0;
// Outer contour: page edges longer than a quarter of the scan, within a tenth of the border.
constexpr double kEdgeMinLengthFraction = 0.25;
constexpr double kEdgeMaxOffsetDivisor = 10.0;

// Projection: the middle fifth of the scan; its profile must vary by at least kMinContrast grey
// levels; the light run around the minimum lies within kVerticalTolerance (vertical cut) or
// kHorizontalTolerance levels of it; a horizontal cut also needs a profile maximum of at least
// kHorizontalMinInk.
constexpr float kBandHalfFraction = 0.1f;  // band = middle +- a tenth of the side
constexpr int kMinContrast = 10;
constexpr int kVerticalTolerance = 5;
constexpr int kHorizontalTolerance = 2;
constexpr int kHorizontalMinInk = 30;

int IntegerMiddle(const Segment& s, bool byX) { return byX ? (s[0] + s[2]) / 2 : (s[1] + s[3]) / 2; }

// Truncating division of a working-copy coordinate by the working factor (single precision).
int ToInput(int value, float scale) { return static_cast<int>(static_cast<float>(value) / scale); }

// Grey copy of the scan as the cut-line methods read it (red-first weighting); a one-channel scan
// is only read, so it is shared rather than copied.
cv::Mat ReadableGrey(const cv::Mat& image) {
    return image.channels() == 1 ? image : algorithm::MakeRedFirstGreyCopy(image);
}

// The grey copy blurred by the 3 x 3 Gaussian (mirrored border without repeating the edge sample).
cv::Mat BlurredGrey(const cv::Mat& grey) {
    cv::Mat blurred;
    cv::GaussianBlur(grey, blurred, cv::Size(kBlurSide, kBlurSide), 0.0, 0.0, cv::BORDER_REFLECT_101);
    return blurred;
}

// The blurred grey copy binarised at its Otsu level (the level cv::threshold's Otsu mode finds),
// ink 255. binary may be blurred itself.
void BinariseInk(const cv::Mat& blurred, cv::Mat& binary) {
    const double level = algorithm::OtsuThreshold(blurred);
    cv::threshold(blurred, binary, level, kInkValue, cv::THRESH_BINARY_INV);
}

// Ink profile of a grey image binarised at its Otsu threshold (ink = samples at or below it): the
// mean of each column (byColumns) or row of the binary image with ink 255, rounded half away from
// zero to 8 bits.
std::vector<int> InkProfile(const cv::Mat& grey, bool byColumns) {
    const uchar threshold = static_cast<uchar>(algorithm::OtsuThreshold(grey));
    std::vector<int> counts(static_cast<size_t>(byColumns ? grey.cols : grey.rows), 0);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        if (byColumns) {
            int* count = counts.data();
            for (int x = 0; x < grey.cols; ++x) count[x] += row[x] <= threshold ? 1 : 0;
        } else {
            int ink = 0;
            for (int x = 0; x < grey.cols; ++x) ink += row[x] <= threshold ? 1 : 0;
            counts[static_cast<size_t>(y)] = ink;
        }
    }
    const double length = byColumns ? grey.rows : grey.cols;
    std::vector<int> profile(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        profile[i] = static_cast<int>(std::lround(kInkValue * counts[i] / length));
    }
    return profile;
}

// Middle of the light run around the first minimum of profile[begin, begin + length): the run
// extends from the minimum while values stay strictly within tolerance of it. False when the
// values vary by less than kMinContrast or their maximum is below minPeak.
bool LightestRunMiddle(const std::vector<int>& profile, int begin, int length, int tolerance, int minPeak,
                       int& middle) {
    if (begin < 0 || length <= 0 || static_cast<size_t>(begin + length) > profile.size()) return false;
    const int* band = profile.data() + begin;
    int lowest = band[0], highest = band[0], at = 0;
    for (int i = 1; i < length; ++i) {
        if (band[i] < lowest) {
            lowest = band[i];
            at = i;
        }
        highest = std::max(highest, band[i]);
    }
    if (highest - lowest < kMinContrast || highest < minPeak) return false;
    const auto inside = [&](int value) { return value > lowest - tolerance && value < lowest + tolerance; };
    // The run's ends are the first positions outside the tolerance on each side; position 0 is
    // not tested (a run reaching it ends there), the far end is length.
    int first = 0;
    for (int i = at; i >= 1; --i) {
        if (!inside(band[i])) {
            first = i;
            break;
        }
    }
    int last = length;
    for (int i = at; i < length; ++i) {
        if (!inside(band[i])) {
            last = i;
            break;
        }
    }
    middle = begin + (first + last) / 2;
    return true;
}

}  // namespace

CImageAlgorithmFindAutoCutLine::CImageAlgorithmFindAutoCutLine()
    : cutLine(0, 0, 0, 0), scale(1.0f), verticalCutLines(true) {}

CImageAlgorithmFindAutoCutLine::~CImageAlgorithmFindAutoCutLine() = default;
CImageAlgorithmFindAutoCutLine::CImageAlgorithmFindAutoCutLine(const CImageAlgorithmFindAutoCutLine&) =
    default;
CImageAlgorithmFindAutoCutLine& CImageAlgorithmFindAutoCutLine::operator=(
    const CImageAlgorithmFindAutoCutLine&) = default;

bool CImageAlgorithmFindAutoCutLine::Excute(cv::Mat& image) {
    // A page of two channels has no grey reading: answer it like an empty one instead of letting
    // the colour conversion raise.
    const algorithm::InputFit fit = algorithm::CheckInput(image, algorithm::kGreyBgrOrBgraPage);
    if (fit == algorithm::InputFit::Empty || fit == algorithm::InputFit::OtherChannels) return false;
    return FindCutLine(image);
}

cv::Vec<int, 4> CImageAlgorithmFindAutoCutLine::GetAuotCutLine() const { return cutLine; }

bool CImageAlgorithmFindAutoCutLine::IsVerticalCutLines() const { return verticalCutLines; }

cv::Point_<float> CImageAlgorithmFindAutoCutLine::GetAuotCutLineCenterPoint() const {
    constexpr float kHalf = 0.5f;
    return cv::Point_<float>(static_cast<float>(cutLine[0] + cutLine[2]) * kHalf,
                             static_cast<float>(cutLine[1] + cutLine[3]) * kHalf);
}

bool CImageAlgorithmFindAutoCutLine::FindCutLine(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    // The grey copy and its blurred form serve every step of the run; they are made once.
    const cv::Mat grey = ReadableGrey(image);
    cv::Mat blurred = BlurredGrey(grey);
    cv::Mat mask;
    if (!PreprocessBlurred(blurred, false, mask)) return false;
    if (FindCutLineByCenterLine(mask, cutLine)) return true;
    // No later step reads the blurred copy: it is binarised in place, so that a large scan holds
    // no third page-sized grey image (the binarised pass of PreprocessBlurred, done here).
    BinariseInk(blurred, blurred);
    if (!PreprocessBlurred(blurred, false, mask)) return false;
    blurred.release();
    if (FindCutLineByCenterLine(mask, cutLine)) return true;
    if (FindCutLineByProjectionOfGrey(grey, cutLine)) return true;
    return FindCutLineByOuterContour(mask, cutLine);
}

bool CImageAlgorithmFindAutoCutLine::Preprocess(cv::Mat& image, bool binarise, cv::Mat& outlineMask) {
    if (algorithm::IsEmptyImage(image)) return false;
    return PreprocessBlurred(BlurredGrey(ReadableGrey(image)), binarise, outlineMask);
}

bool CImageAlgorithmFindAutoCutLine::PreprocessBlurred(const cv::Mat& blurredGrey, bool binarise,
                                                       cv::Mat& outlineMask) {
    if (algorithm::IsEmptyImage(blurredGrey)) return false;
    cv::Mat work;
    if (binarise) {
        BinariseInk(blurredGrey, work);
    } else {
        work = blurredGrey;
    }
    const int longSide = std::max(work.rows, work.cols);
    if (static_cast<float>(longSide) > kWorkingLongSide) {
        scale = kWorkingLongSide / static_cast<float>(longSide);
        // cv::resize's area averaging, computed without its repeated row passes.
        cv::Mat reduced;
        algorithm::ReduceByArea(work, reduced, scale);
        work = reduced;
    }

    double level = 0.0, third = 0.0;
    CImageAlgorithmCommon::AutoGetCannyThreshold(work, level, third);
    cv::Mat edges;
    algorithm::CannyEdges(work, edges, level / kCannyLowDivisor, level);

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(edges, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    const double limit = std::min(work.rows, work.cols) * kLongContourFraction;
    outlineMask = cv::Mat::zeros(work.size(), CV_8UC1);
    for (size_t i = 0; i < contours.size(); ++i) {
        if (!algorithm::IsLongContour(contours[i], limit)) continue;
        cv::drawContours(outlineMask, contours, static_cast<int>(i), cv::Scalar(kInkValue), kMaskThickness,
                         cv::LINE_8);
    }
    GetDataAfterPreprocess(outlineMask);
    return true;
}

void CImageAlgorithmFindAutoCutLine::GetDataAfterPreprocess(cv::Mat& outlineMask) {
    const int shortSide = std::min(outlineMask.rows, outlineMask.cols);
    allLines.clear();
    cv::HoughLinesP(outlineMask, allLines, 1.0, CV_PI / 180.0, kHoughVotes, shortSide * kMinSegmentFraction,
                    kMaxGapPx);
    const float mergeDistance = algorithm::LongSideScale(outlineMask) * kMergeDistanceRef;
    CImageAlgorithmCommon::MergeParallelAndClosedLines(allLines, mergeDistance, kMergeAngleTolerance);
    ClassifyLinesVorH(allLines, verticalLines, horizontalLines);
    verticalCutLines = outlineMask.cols >= outlineMask.rows;
}

void CImageAlgorithmFindAutoCutLine::ClassifyLinesVorH(Lines& lines, Lines& vertical, Lines& horizontal) {
    vertical.clear();
    horizontal.clear();
    for (const Segment& line : lines) {
        const int angle = std::abs(algorithm::SegmentAngleDegrees(line));
        if (angle >= kVerticalLow && angle <= kVerticalHigh) {
            vertical.push_back(line);
        } else if (angle <= kHorizontalHigh || angle >= kHorizontalLowAlt) {
            horizontal.push_back(line);
        }
    }
}

void CImageAlgorithmFindAutoCutLine::SortLinesByDistance(cv::Mat&, Lines& lines, bool byX, float reference) {
    std::stable_sort(lines.begin(), lines.end(), [byX, reference](const Segment& a, const Segment& b) {
        return std::fabs(static_cast<float>(IntegerMiddle(a, byX)) - reference) <
               std::fabs(static_cast<float>(IntegerMiddle(b, byX)) - reference);
    });
}

// Candidates are examined nearest to the reference first (the rank of SortLinesByDistance), not in
// detection order: of several lines that are long enough and near enough, the one nearest to the
// position sought wins, which is what "the line nearest to the middle" and "the outermost page
// edge" mean. In detection order the first qualifying segment could be any of them.
bool CImageAlgorithmFindAutoCutLine::FindValidCutLine(cv::Mat& mask, double reference, double& minLength,
                                                      double& maxOffset, Segment& line) {
    Lines candidates = verticalCutLines ? verticalLines : horizontalLines;
    if (candidates.empty()) return false;
    const bool byX = verticalCutLines;
    SortLinesByDistance(mask, candidates, byX, static_cast<float>(reference));
    for (Segment& candidate : candidates) {
        const double dx = candidate[0] - candidate[2];
        const double dy = candidate[1] - candidate[3];
        const double length = std::trunc(std::sqrt(dx * dx + dy * dy));
        const double offset = std::fabs(IntegerMiddle(candidate, byX) - reference);
        if (length > minLength && offset < maxOffset) {
            line = FindCrossCutLine(mask, candidate, verticalCutLines);
            return true;
        }
    }
    return false;
}

Segment CImageAlgorithmFindAutoCutLine::FindCrossCutLine(cv::Mat& mask, Segment& line, bool vertical) {
    const int rows = mask.rows;
    const int cols = mask.cols;
    Segment from = vertical ? Segment(0, 0, cols, 0) : Segment(0, 0, 0, rows);
    Segment to = vertical ? Segment(0, rows, cols, rows) : Segment(cols, 0, cols, rows);
    cv::Point_<float> start(0.0f, 0.0f), end(0.0f, 0.0f);
    if (!CImageAlgorithmCommon::GetCrossPoint(line, from, start)) start = cv::Point_<float>(0.0f, 0.0f);
    if (!CImageAlgorithmCommon::GetCrossPoint(line, to, end)) end = cv::Point_<float>(0.0f, 0.0f);
    return Segment(static_cast<int>(start.x), static_cast<int>(start.y), static_cast<int>(end.x),
                   static_cast<int>(end.y));
}

bool CImageAlgorithmFindAutoCutLine::FindCutLineByCenterLine(cv::Mat& mask, Segment& line) {
    const int rows = mask.rows;
    const int cols = mask.cols;
    // Both limits come from the extent along the cut: the line must be long and lie near the
    // middle relative to that extent.
    const double along = verticalCutLines ? rows : cols;
    const double reference = (verticalCutLines ? cols : rows) * 0.5;
    double minLength = along / kCentreMinLengthDivisor;
    double maxOffset = along / kCentreMaxOffsetDivisor;
    Segment found;
    if (!FindValidCutLine(mask, reference, minLength, maxOffset, found)) return false;
    line = Segment(ToInput(found[0], scale), ToInput(found[1], scale), ToInput(found[2], scale),
                   ToInput(found[3], scale));
    return true;
}

bool CImageAlgorithmFindAutoCutLine::FindCutLineByProjection(cv::Mat& image, Segment& line) {
    if (algorithm::IsEmptyImage(image)) return false;
    return FindCutLineByProjectionOfGrey(ReadableGrey(image), line);
}

bool CImageAlgorithmFindAutoCutLine::FindCutLineByProjectionOfGrey(const cv::Mat& grey, Segment& line) {
    if (algorithm::IsEmptyImage(grey)) return false;
    const int rows = grey.rows;
    const int cols = grey.cols;
    const int side = verticalCutLines ? cols : rows;
    const float sideF = static_cast<float>(side);
    const int begin = algorithm::RoundHalfAwayFromZero(sideF * 0.5f - sideF * kBandHalfFraction);
    const int length = algorithm::RoundHalfAwayFromZero(sideF * kBandHalfFraction * 2.0f);
    const std::vector<int> profile = InkProfile(grey, verticalCutLines);
    int middle = 0;
    if (verticalCutLines) {
        if (!LightestRunMiddle(profile, begin, length, kVerticalTolerance, 0, middle)) return false;
        line = Segment(middle, 0, middle, rows);
    } else {
        if (!LightestRunMiddle(profile, begin, length, kHorizontalTolerance, kHorizontalMinInk, middle))
            return false;
        line = Segment(0, middle, cols, middle);
    }
    return true;
}

bool CImageAlgorithmFindAutoCutLine::FindCutLineByOuterContour(cv::Mat& mask, Segment& line) {
    if (algorithm::IsEmptyImage(mask)) return false;
    const int rows = mask.rows;
    const int cols = mask.cols;
    const double along = verticalCutLines ? rows : cols;
    const double across = verticalCutLines ? cols : rows;
    double minLength = along * kEdgeMinLengthFraction;
    double maxOffset = across / kEdgeMaxOffsetDivisor;
    Segment near = verticalCutLines ? Segment(0, 0, 0, rows) : Segment(0, 0, cols, 0);
    Segment far = verticalCutLines ? Segment(cols, 0, cols, rows) : Segment(0, rows, cols, rows);
    const bool hasNear = FindValidCutLine(mask, 0.0, minLength, maxOffset, near);
    const bool hasFar = FindValidCutLine(mask, across, minLength, maxOffset, far);
    if (!hasNear && !hasFar) return false;

    if (verticalCutLines) {
        const double x = std::round((static_cast<double>(near[0]) + far[0] + near[2] + far[2]) * 0.25);
        const int at = ToInput(static_cast<int>(x), scale);
        line = Segment(at, 0, at, ToInput(rows, scale));
    } else {
        const double y = std::round((static_cast<double>(near[1]) + far[1] + near[3] + far[3]) * 0.25);
        const int at = ToInput(static_cast<int>(y), scale);
        line = Segment(0, at, ToInput(cols, scale), at);
    }
    return true;
}
