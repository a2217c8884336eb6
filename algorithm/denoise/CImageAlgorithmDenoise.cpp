// Noise without layout analysis.
//
// Method: ink (grey at or below the paper threshold) is smeared along each row over the smear
// distance, so that the glyphs of a line join into one blob while a lone speck stays small.
// Smeared blobs that are short with little ink, or low and near a page edge, and whose columns
// are sparsely inked are candidates; a tall one or a very flat small one is noise at once, the
// others when their ink is a noticeable share of the ink in a vertical band around them (a
// dash between text lines is not). The smear is the row-wise distance test "nearer than the
// smear distance to ink in the same row", done as a horizontal dilation.

#include "denoise/CImageAlgorithmDenoise.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <limits>

#include "internal/ContentBlockRules.h"
#include "internal/GreyConversion.h"
#include "internal/HorizontalDilation.h"
#include "internal/ImageChecks.h"
#include "internal/InkIntegral.h"
#include "internal/InputCheck.h"
#include "internal/PageScale.h"
#include "internal/RunComponents.h"

namespace {

// Limits at A4 300 dpi, scaled by the page's size factor.
constexpr int kBaseSmallInkLimit = 400;  // ink pixels
constexpr int kBaseTallHeight = 20;      // pixels
constexpr int kBaseMarginHeight = 36;    // pixels

constexpr int kMaxSmearedArea = 5000;     // smeared pixels
constexpr int kWidestPerTallHeight = 10;  // widest blob = 10 x tallHeight
constexpr double kMinInk = 0.0001;        // ink pixels
constexpr int kMinColumnInk = 2;          // ink pixels of a column counted as inked
constexpr double kMaxColumnDensity = 0.531;
constexpr double kEdgeBandY = 0.05;  // top and bottom 5 % of the height
constexpr double kEdgeBandX = 0.06;  // left and right 6 % of the width
constexpr int kFlatHeight = 2;       // pixels: a dash this low ...
constexpr int kFlatInk = 20;         // ... with less ink is noise at once
constexpr int kBandFactor = 3;       // band margin = max(3 x h, 10) above and below
constexpr int kMinBandMargin = 10;
constexpr double kMinBandShare = 0.18;  // blob ink / band ink
constexpr int kSmallBlobHeight = 10;    // pixels: a higher blob, or ...
constexpr int kSmallBlobInk = 30;       // ... one with less ink, passes the band rule

}  // namespace

CImageAlgorithmDenoise::CImageAlgorithmDenoise(int sideA, int sideB)
    : binaryThreshold(240.0),
      smearDistance(20),
      smallInkLimit(kBaseSmallInkLimit),
      tallHeight(kBaseTallHeight),
      marginHeight(kBaseMarginHeight),
      scale(algorithm::PageScaleFromSides(sideA, sideB, algorithm::SideFactorChoice::Larger)) {
    smallInkLimit = algorithm::ScaleThreshold(kBaseSmallInkLimit, scale);
    tallHeight = algorithm::ScaleThreshold(kBaseTallHeight, scale);
    marginHeight = algorithm::ScaleThreshold(kBaseMarginHeight, scale);
}

CImageAlgorithmDenoise::~CImageAlgorithmDenoise() = default;
CImageAlgorithmDenoise::CImageAlgorithmDenoise(const CImageAlgorithmDenoise&) = default;
CImageAlgorithmDenoise& CImageAlgorithmDenoise::operator=(const CImageAlgorithmDenoise&) = default;

bool CImageAlgorithmDenoise::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizeNoise(image);
}

std::vector<cv::Rect> CImageAlgorithmDenoise::GetNoiseRegions() const { return noiseRegions; }

bool CImageAlgorithmDenoise::RecognizeNoise(cv::Mat& image) {
    if (algorithm::IsEmptyImage(image)) return false;
    if (image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3 && image.channels() != 4))
        return true;  // no grey reading of such a page: nothing to find
    const cv::Mat grey = algorithm::MakeRedFirstGreyCopy(image);
    const int rows = grey.rows, cols = grey.cols;
    // Paper is grey above the threshold; the rest is ink (255).
    cv::Mat ink;
    cv::threshold(grey, ink, binaryThreshold, 255, cv::THRESH_BINARY_INV);
    // Nearer than smearDistance to ink of the same row: within smearDistance - 1 samples.
    cv::Mat smeared = cv::Mat::zeros(grey.size(), CV_8UC1);
    if (smearDistance > 0) algorithm::DilateHorizontally(ink, smeared, smearDistance - 1);
    cv::Mat stats;
    const int count = algorithm::ComponentBoxesByRuns(smeared, stats);
    const algorithm::InkIntegral inkSums(ink);
    std::vector<int> columnInk;
    for (int label = 1; label < count; ++label) {
        const cv::Rect box = algorithm::ComponentBox(stats, label);
        const int x = box.x, y = box.y, w = box.width, h = box.height;
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area > kMaxSmearedArea || w > kWidestPerTallHeight * tallHeight || w <= 0 || h <= 0) continue;
        const int n = inkSums.Count(box);
        if (n < kMinInk) continue;  // no ink under the smear
        columnInk.assign(static_cast<size_t>(w), 0);
        for (int r = y; r < y + h; ++r) {
            const uchar* row = ink.ptr<uchar>(r) + x;
            for (int c = 0; c < w; ++c) columnInk[static_cast<size_t>(c)] += row[c] != 0 ? 1 : 0;
        }
        const long inked =
            std::count_if(columnInk.begin(), columnInk.end(), [](int v) { return v >= kMinColumnInk; });
        const double density = static_cast<double>(inked) / w;
        const bool nearEdge = y > (1.0 - kEdgeBandY) * rows || y < kEdgeBandY * rows ||
                              x < kEdgeBandX * cols || x > (1.0 - kEdgeBandX) * cols;
        const bool candidate = density < kMaxColumnDensity &&
                               ((h < tallHeight && n < smallInkLimit) || (h <= marginHeight && nearEdge));
        if (!candidate) continue;
        if (h >= tallHeight || (h <= kFlatHeight && n < kFlatInk)) {
            noiseRegions.push_back(box);
            continue;
        }
        const int margin = std::max(kBandFactor * h, kMinBandMargin);
        const int top = std::max(0, y - margin);
        const cv::Rect band(x, top, w, std::min(rows - 1, y + h + margin) - top);
        // The band stops one row short of the page's last row, so a blob lying in that row has a
        // band without ink: its share is infinite and it is reported, as the comparison says.
        const double m = 255.0 * inkSums.Count(band);
        const double share = m > 0.0 ? n * 255.0 / m : std::numeric_limits<double>::infinity();
        if (share > kMinBandShare && (h > kSmallBlobHeight || n < kSmallBlobInk)) noiseRegions.push_back(box);
    }
    return true;
}
