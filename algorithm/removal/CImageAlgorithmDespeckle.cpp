// Speckle search: stains, blots, smudges and stray marks that are not text.
//
// The page is brought to the reference size (3508 pixels on the long side), blurred lightly and
// split into paper and dark samples. Dark samples are grouped along rows: every sample closer
// than rowGap to a dark sample of its own row joins it, so the letters of a word and the words
// of a line fuse into wide blocks. Each group that is small enough to be a mark rather than a
// text block is measured inside its bounding box (edge and dark counts, per-row and per-column
// dark counts) and judged by four independent rule groups: a solid blot, a sparse line-like
// mark, a small isolated dot and a faint smudge. Every rule that holds appends the box, so a
// component may be listed twice. The boxes found are mapped back to the input's coordinates.
//
// The rules are tuned at the reference size; known limit: filled round blots under about 143
// reference pixels across fail every solid-blot alternative (their row spread and fill are too
// high for the first, their fill too low for the second), while a filled square of 100 pixels
// passes.

#include "removal/CImageAlgorithmDespeckle.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

#include "internal/GreyConversion.h"
#include "internal/GreyLevels.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"
#include "internal/RowGrouping.h"

namespace {

// Every threshold below is in pixels of the reference page (algorithm::kReferenceLongSide on the
// long side).

// Blur before thresholding: 3 x 3 Gaussian, sigma derived from the kernel size.
constexpr int kBlurKernel = 3;

// Canny: both hysteresis thresholds, aperture, L1 gradient norm.
constexpr double kCannyLow = 0.0;
constexpr double kCannyHigh = 255.0;
constexpr int kCannyAperture = 3;

// Groups with more pixels than this are text blocks and are not judged.
constexpr int kMaxGroupArea = 50000;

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

// The working images of one page at the reference size.
struct SpecklePlanes {
    cv::Mat blurred;  // grey, blurred
    cv::Mat dark;     // 255 where blurred is at or below the paper threshold
    cv::Mat edges;    // Canny edges of blurred
};

// Measurements of one group inside its bounding box.
struct GroupMeasures {
    cv::Rect box;
    int area = 0;       // group pixels (A)
    int edgeCount = 0;  // edge pixels in the box (E)
    int darkCount = 0;  // dark pixels in the box (D)
    int rowMax = 0;     // extremes of the per-row dark counts
    int rowMin = 0;
    int colMax = 0;  // extremes of the per-column dark counts
    int colMin = 0;
    int denseRows = 0;  // rows with more than kDenseCount dark pixels
    int denseCols = 0;

    double Width() const { return box.width; }
    double Height() const { return box.height; }
    double BoxArea() const { return Width() * Height(); }
    double RowSpread() const { return (rowMax - rowMin) / Width(); }
    double ColSpread() const { return (colMax - colMin) / Height(); }
    double DenseRowShare() const { return denseRows / Height(); }  // Fr
    double DenseColShare() const { return denseCols / Width(); }   // Fc
    double RowsPerWidth() const { return denseRows / Width(); }
    double ColsPerHeight() const { return denseCols / Height(); }
    double DarkFill() const { return darkCount / BoxArea(); }
    double GroupFill() const { return area / BoxArea(); }
    double DarkShare() const { return static_cast<double>(darkCount) / area; }
    // A group always holds a dark pixel (a group pixel is near one of its row); 0 keeps a
    // degenerate case from dividing by zero.
    double EdgePerDark() const { return darkCount > 0 ? static_cast<double>(edgeCount) / darkCount : 0.0; }
    double EdgePerArea() const { return static_cast<double>(edgeCount) / area; }
};

int CountNonZero(const cv::Mat& image, const cv::Rect& box) { return cv::countNonZero(image(box)); }

GroupMeasures MeasureGroup(const SpecklePlanes& planes, const cv::Rect& box, int area) {
    GroupMeasures m;
    m.box = box;
    m.area = area;
    std::vector<int> colCounts(static_cast<size_t>(box.width), 0);
    m.rowMax = 0;
    m.rowMin = box.width;
    for (int y = box.y; y < box.y + box.height; ++y) {
        const uchar* dark = planes.dark.ptr<uchar>(y) + box.x;
        const uchar* edge = planes.edges.ptr<uchar>(y) + box.x;
        int rowCount = 0;
        for (int x = 0; x < box.width; ++x) {
            const int isDark = dark[x] != 0 ? 1 : 0;
            rowCount += isDark;
            colCounts[static_cast<size_t>(x)] += isDark;
            m.edgeCount += edge[x] != 0 ? 1 : 0;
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
    const int windowDark = CountNonZero(planes.dark, cv::Rect(m.box.x, top, m.box.width, bottom - top));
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

// Grey copy at the reference size: f = 3508 / long side; area interpolation when shrinking,
// bilinear otherwise (also for f = 1, which leaves the page as it is).
cv::Mat ReferenceSizeGrey(const cv::Mat& image, float factor) {
    cv::Mat grey;
    algorithm::MakeBlueFirstGrey(image, grey);  // the channel count was checked
    cv::Mat resized;
    const int interpolation = factor < 1.0f ? cv::INTER_AREA : cv::INTER_LINEAR;
    cv::resize(grey, resized, cv::Size(), factor, factor, interpolation);
    return resized;
}

// A rectangle of the reference-size page in input coordinates: every field divided by the
// factor in single precision and truncated toward zero.
cv::Rect ToInputCoordinates(const cv::Rect& rect, float factor) {
    return cv::Rect(static_cast<int>(static_cast<float>(rect.x) / factor),
                    static_cast<int>(static_cast<float>(rect.y) / factor),
                    static_cast<int>(static_cast<float>(rect.width) / factor),
                    static_cast<int>(static_cast<float>(rect.height) / factor));
}

}  // namespace

CImageAlgorithmDespeckle::CImageAlgorithmDespeckle()
    : lightThreshold(algorithm::kPaperWhiteLevel), rowGap(20) {}

CImageAlgorithmDespeckle::~CImageAlgorithmDespeckle() = default;
CImageAlgorithmDespeckle::CImageAlgorithmDespeckle(const CImageAlgorithmDespeckle&) = default;
CImageAlgorithmDespeckle& CImageAlgorithmDespeckle::operator=(const CImageAlgorithmDespeckle&) = default;

bool CImageAlgorithmDespeckle::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizeSpeckles(image);
}

std::vector<cv::Rect> CImageAlgorithmDespeckle::GetSpeckleRegions() const { return speckleRegions; }

bool CImageAlgorithmDespeckle::RecognizeSpeckles(cv::Mat& image) {
    // The steps need one grey plane of 8-bit samples: other depths and channel counts (a
    // two-channel or BGRA page, 16-bit scans) are refused before anything is appended, rather
    // than being guessed at or raising the image library's error to the host.
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;

    // Enlargement to the reference size: 3508 / long side (not 1 / LongSideScale, which can
    // differ in the last bit).
    const float factor = algorithm::kReferenceLongSide / static_cast<float>(std::max(image.rows, image.cols));
    SpecklePlanes planes;
    cv::GaussianBlur(ReferenceSizeGrey(image, factor), planes.blurred, cv::Size(kBlurKernel, kBlurKernel),
                     0.0);
    cv::threshold(planes.blurred, planes.dark, lightThreshold, 255.0, cv::THRESH_BINARY_INV);
    cv::Canny(planes.blurred, planes.edges, kCannyLow, kCannyHigh, kCannyAperture, false);

    cv::Mat group;
    algorithm::GroupDarkAlongRows(planes.blurred, algorithm::DarkLevelBelowPaperThreshold(lightThreshold),
                                  rowGap, group);
    cv::Mat labels, stats, centroids;
    const int labelCount = cv::connectedComponentsWithStats(group, labels, stats, centroids, 8, CV_32S);

    const size_t firstNew = speckleRegions.size();
    for (int label = 1; label < labelCount; ++label) {
        const int* row = stats.ptr<int>(label);
        const int area = row[cv::CC_STAT_AREA];
        if (area > kMaxGroupArea) continue;
        const cv::Rect box(row[cv::CC_STAT_LEFT], row[cv::CC_STAT_TOP], row[cv::CC_STAT_WIDTH],
                           row[cv::CC_STAT_HEIGHT]);
        const GroupMeasures m = MeasureGroup(planes, box, area);
        if (IsSolidBlot(m)) speckleRegions.push_back(box);
        if (IsSparseLineMark(m)) {
            speckleRegions.push_back(box);
        } else if (IsIsolatedDot(planes, m)) {
            speckleRegions.push_back(box);
        }
        if (IsFaintSmudge(planes, m)) speckleRegions.push_back(box);
    }
    for (size_t i = firstNew; i < speckleRegions.size(); ++i) {
        speckleRegions[i] = ToInputCoordinates(speckleRegions[i], factor);
    }
    return true;
}
