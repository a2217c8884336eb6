// Noise finding on ordinary document pages (and, unchanged, on the other document kinds).
//
// Method: the layout of the page is analysed first (tables, cells, content blocks and main body,
// with the excluded region whitened). The Otsu binary page is dilated by a small square so that
// the dots of a glyph join; each dilated blob within the size limits is classed by its ink
// (tiny blobs are noise at once, very inky ones never), related to the content blocks, tables
// and main body, and judged by the region denoiser of its place. Blobs that a denoiser wanted
// to see again are judged once more after the noise of the first pass is erased, so that a dot
// next to a speck is seen alone. Every ink count goes through an integral image of the binary
// page (rebuilt for the erased page), so the cost per blob does not grow with the size of the
// content block around it.

#include "denoise/CDocDenoise.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "denoise/detail/BlobClasses.h"
#include "denoise/detail/CRegionEdgeDenoise.h"
#include "denoise/detail/CRegionFooterDenoise.h"
#include "denoise/detail/CRegionHeaderDenoise.h"
#include "denoise/detail/CRegionTableDenoise.h"
#include "internal/ContentBlockRules.h"
#include "internal/GreyConversion.h"
#include "internal/ImageChecks.h"
#include "internal/InkIntegral.h"
#include "internal/OtsuThreshold.h"
#include "internal/Rounding.h"
#include "internal/RunComponents.h"
#include "layout/CImageAlgorithmFindMainRegion.h"

namespace {

// Base limits at A4 300 dpi, scaled by the run's factor k.
constexpr float kBaseMaxArea = 2500.0f;   // dilated pixels
constexpr float kBaseMaxSide = 200.0f;    // pixels
constexpr float kBaseTinySize = 7.0f;     // pixels, plus one
constexpr float kBaseTinyInk = 4.0f;      // ink pixels, plus one
constexpr float kBaseSmallInk = 40.0f;    // ink pixels
constexpr float kBaseMediumInk = 200.0f;  // ink pixels
constexpr float kBaseDilation = 4.0f;     // pixels, plus 3: side of the square joining glyph parts
constexpr float kMinScale = 0.001f;

constexpr double kLargeUpperInk = 1.2;  // x mediumInk: a large blob without shape test
constexpr double kLongBlobSide = 4.5;   // x tinySize
constexpr float kLargePageScale = 0.5f;
constexpr double kSlimBlob = 0.4, kFlatBlob = 2.5;  // width / height

constexpr float kBesideReach = 30.0f;     // x k pixels left and right of a blob for "beside"
constexpr double kSmallCellShare = 0.1;   // cell area / table area of a small cell
constexpr float kMinBlobInCell = 0.002f;  // blob area / cell area
constexpr size_t kFewCells = 3;
constexpr double kPageFrameShare = 0.6;  // table area / page area of a page-sized frame
constexpr double kSpeckInFrame = 0.002;  // blob area / table area of a speck in that frame

enum RegionKind { kMain = 0, kTable = 1, kHeader = 2, kFooter = 3, kEdge = 4 };

int Scaled(float base, float k) { return algorithm::RoundHalfAwayFromZero(base * k); }

std::map<int, std::unique_ptr<algorithm::CRegionDenoiseBase>> MakeRegionDenoisers() {
    std::map<int, std::unique_ptr<algorithm::CRegionDenoiseBase>> denoisers;
    denoisers[kMain] = std::make_unique<algorithm::CRegionMainDenoise>();
    denoisers[kTable] = std::make_unique<algorithm::CRegionTableDenoise>();
    denoisers[kHeader] = std::make_unique<algorithm::CRegionHeaderDenoise>();
    denoisers[kFooter] = std::make_unique<algorithm::CRegionFooterDenoise>();
    denoisers[kEdge] = std::make_unique<algorithm::CRegionEdgeDenoise>();
    return denoisers;
}

cv::Rect BoxOf(const cv::Mat& stats, int label) { return algorithm::ComponentBox(stats, label); }

}  // namespace

CDocDenoise::CDocDenoise()
    : regionDenoisers(MakeRegionDenoisers()),
      scale(1.0f),
      maxArea(2500),
      maxWidth(200),
      maxHeight(200),
      tinySize(8),
      tinyInk(5),
      smallInk(40),
      mediumInk(200),
      excludedRegion(0, 0, 0, 0),
      mainBody(0, 0, 0, 0),
      deferPending(false),
      succeeded(true) {}

CDocDenoise::~CDocDenoise() = default;

CDocDenoise::CDocDenoise(const CDocDenoise& other)
    : IDenoise(other),
      regionDenoisers(MakeRegionDenoisers()),
      scale(other.scale),
      grey(other.grey.clone()),
      maxArea(other.maxArea),
      maxWidth(other.maxWidth),
      maxHeight(other.maxHeight),
      tinySize(other.tinySize),
      tinyInk(other.tinyInk),
      smallInk(other.smallInk),
      mediumInk(other.mediumInk),
      excludedRegion(other.excludedRegion),
      mainBody(other.mainBody),
      tables(other.tables),
      tableCells(other.tableCells),
      contents(other.contents),
      deferPending(other.deferPending),
      deferredLabels(other.deferredLabels),
      blobStats(other.blobStats.clone()),
      blobCentroids(other.blobCentroids.clone()),
      succeeded(other.succeeded) {}

CDocDenoise& CDocDenoise::operator=(const CDocDenoise& other) {
    if (this != &other) {
        CDocDenoise copy(other);
        regionDenoisers = std::move(copy.regionDenoisers);
        scale = copy.scale;
        grey = copy.grey;
        maxArea = copy.maxArea;
        maxWidth = copy.maxWidth;
        maxHeight = copy.maxHeight;
        tinySize = copy.tinySize;
        tinyInk = copy.tinyInk;
        smallInk = copy.smallInk;
        mediumInk = copy.mediumInk;
        excludedRegion = copy.excludedRegion;
        mainBody = copy.mainBody;
        tables = std::move(copy.tables);
        tableCells = std::move(copy.tableCells);
        contents = std::move(copy.contents);
        deferPending = copy.deferPending;
        deferredLabels = std::move(copy.deferredLabels);
        blobStats = copy.blobStats;
        blobCentroids = copy.blobCentroids;
        succeeded = copy.succeeded;
    }
    return *this;
}

void CDocDenoise::SetExcludedRegion(const cv::Rect& region) { excludedRegion = region; }

bool CDocDenoise::Succeeded() const { return succeeded; }

std::vector<cv::Rect> CDocDenoise::Denoise(cv::Mat& image, float k) {
    succeeded = false;
    if (algorithm::IsEmptyImage(image) || !(k >= kMinScale)) return {};
    scale = k;
    cv::Mat greyPage, binary;
    Prepare(image, greyPage, binary);
    if (greyPage.empty() || binary.empty()) return {};
    grey = greyPage;
    if (!AnalyseLayout(greyPage)) return {};

    const int side = Scaled(kBaseDilation, k) + 3;
    cv::Mat dilated;
    cv::dilate(binary, dilated, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)));
    // Only the blobs' boxes, areas and centroids are read: taken from the runs of the dilated
    // page, without a page-sized label image.
    const int count = algorithm::ComponentStatsByRuns(dilated, blobStats, blobCentroids);
    dilated.release();

    std::vector<cv::Rect> result;
    deferredLabels.clear();
    {
        const algorithm::InkIntegral ink(binary);
        for (int label = 1; label < count; ++label) {
            deferPending = false;
            if (JudgeBlob(binary, ink, label))
                result.push_back(BoxOf(blobStats, label));
            else if (deferPending)
                deferredLabels.push_back(label);
        }
    }
    JudgeDeferred(binary, result);
    succeeded = true;
    return result;
}

void CDocDenoise::Prepare(cv::Mat& image, cv::Mat& greyPage, cv::Mat& binary) {
    maxArea = Scaled(kBaseMaxArea, scale);
    maxWidth = Scaled(kBaseMaxSide, scale);
    maxHeight = Scaled(kBaseMaxSide, scale);
    smallInk = Scaled(kBaseSmallInk, scale);
    mediumInk = Scaled(kBaseMediumInk, scale);
    tinySize = Scaled(kBaseTinySize, scale) + 1;
    tinyInk = Scaled(kBaseTinyInk, scale) + 1;
    greyPage.release();
    binary.release();
    // Only 8-bit pages with a grey reading (one channel, or a colour page) are judged.
    if (image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3 && image.channels() != 4))
        return;
    greyPage = algorithm::MakeRedFirstGreyCopy(image);
    // Otsu's level from the toolkit's histogram (the level cv::threshold's THRESH_OTSU picks),
    // which counts the paper's long runs of one grey level a vector at a time.
    cv::threshold(greyPage, binary, algorithm::OtsuThreshold(greyPage), 255, cv::THRESH_BINARY_INV);
}

bool CDocDenoise::AnalyseLayout(cv::Mat& greyPage) {
    if (algorithm::IsEmptyImage(greyPage)) return false;
    cv::Mat hidden = greyPage.clone();
    if (algorithm::HasArea(excludedRegion))
        cv::rectangle(hidden, excludedRegion, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    CImageAlgorithmFindMainRegion analysis(FIND_ALL_REGIONS);
    cv::Mat lineImage;
    tableCells.clear();
    if (!analysis.Excute(hidden, lineImage, tableCells)) return false;
    tables = analysis.GetTables();
    contents = analysis.GetContents();
    mainBody = analysis.GetMainBody(true);
    return true;
}

bool CDocDenoise::JudgeBlob(const cv::Mat& binary, const algorithm::InkIntegral& ink, int label) {
    if (binary.empty() || blobStats.empty() || label < 1 || label >= blobStats.rows) return false;
    const cv::Rect box = BoxOf(blobStats, label);
    const int area = blobStats.at<int>(label, cv::CC_STAT_AREA);
    if (area > maxArea || box.width > maxWidth || box.height > maxHeight) return false;
    if (box.width <= 0 || box.height <= 0) return false;
    const cv::Point centroid(algorithm::RoundHalfAwayFromZero(blobCentroids.at<double>(label, 0)),
                             algorithm::RoundHalfAwayFromZero(blobCentroids.at<double>(label, 1)));
    const int n = ink.Count(box);
    if (n < 1) return false;
    const int t = ClassifySize(n, box.width, box.height);
    if (t == algorithm::kTinyBlob) return true;
    if (t == algorithm::kTooLargeBlob) return false;
    algorithm::CRegionDenoiseBase* denoiser = SelectRegionDenoiser(binary, box, centroid);
    if (denoiser == nullptr) return false;
    denoiser->SetSizeClass(t);
    const algorithm::RegionContext context{grey, binary, ink};
    const bool verdict = denoiser->IsNoise(context, box, n);
    if (!verdict) deferPending = denoiser->IsDeferred();
    return verdict;
}

int CDocDenoise::ClassifySize(int n, int w, int h) const {
    const int T = tinySize, I = tinyInk, S = smallInk, M = mediumInk;
    if (n <= I) return algorithm::kTinyBlob;
    if (n <= 2 * I) {
        if (w <= T || h <= T) return algorithm::kTinyBlob;
        if (n < 2 * I) return algorithm::kSmallBlob;
    }
    if (n <= S && (w <= 2 * T || h <= 2 * T)) return algorithm::kSmallBlob;
    if (n <= 2 * S) return algorithm::kMediumBlob;
    if (n <= M && (w <= 3 * T || h <= 3 * T)) return algorithm::kMediumBlob;
    if (n <= kLargeUpperInk * M) return algorithm::kLargeBlob;
    if (n <= 2 * M) {
        const int L = static_cast<int>(T * kLongBlobSide);
        if ((w <= L || h <= L) && h > 0) {
            const double aspect = static_cast<double>(w) / h;
            if (scale > kLargePageScale || aspect < kSlimBlob || aspect > kFlatBlob || (w <= L && h < L))
                return algorithm::kLargeBlob;
        }
    }
    return algorithm::kTooLargeBlob;
}

int CDocDenoise::RelateToContents(const cv::Rect& box, cv::Rect& referenceBlock) const {
    referenceBlock = cv::Rect();
    if (contents.empty()) return algorithm::kAwayFromContent;
    int relation = algorithm::kAwayFromContent;
    bool overlapped = false;
    for (const cv::Rect& block : contents) {
        const cv::Rect overlap = block & box;
        if (overlap.empty()) continue;
        // The last overlapping block decides the relation; the smallest becomes the reference.
        relation = overlap == box ? algorithm::kInsideContent : algorithm::kAcrossContent;
        if (!overlapped || block.area() < referenceBlock.area()) referenceBlock = block;
        overlapped = true;
    }
    if (overlapped) return relation;
    const int d = static_cast<int>(kBesideReach * scale);
    const int left = std::max(0, box.x - d);
    const cv::Rect rows(left, box.y, box.width + 2 * d, box.height);
    for (const cv::Rect& block : contents) {
        if (!(block & rows).empty()) {
            referenceBlock = block;
            return algorithm::kBesideContent;
        }
    }
    return algorithm::kAwayFromContent;
}

int CDocDenoise::RelateToTables(const cv::Rect& box, const cv::Size& page, cv::Rect& referenceTable,
                                cv::Rect& tableFound) const {
    referenceTable = cv::Rect();
    tableFound = cv::Rect();
    for (size_t index = 0; index < tables.size(); ++index) {
        const cv::Rect& table = tables[index];
        if ((table & box).empty()) continue;
        tableFound = table;
        if ((table & box) != box) return algorithm::kAcrossTable;
        const auto cells = tableCells.find(index);
        const std::vector<cv::Rect> none;
        const std::vector<cv::Rect>& list = cells == tableCells.end() ? none : cells->second;
        const cv::Rect* smallest = nullptr;
        for (const cv::Rect& cell : list)
            if ((cell & box) == box && (smallest == nullptr || cell.area() < smallest->area()))
                smallest = &cell;
        if (smallest != nullptr) {
            const float cellShare = static_cast<float>(smallest->area()) / static_cast<float>(table.area());
            const float boxShare = static_cast<float>(box.area()) / static_cast<float>(smallest->area());
            if (cellShare < kSmallCellShare && boxShare > kMinBlobInCell) {
                referenceTable = *smallest;
                return algorithm::kInsideSmallCell;
            }
            referenceTable = table;
            return algorithm::kInsideTable;
        }
        referenceTable = table;
        const double pageArea = static_cast<double>(page.width) * page.height;
        if (list.size() < kFewCells && table.area() > kPageFrameShare * pageArea &&
            box.area() < kSpeckInFrame * table.area())
            return algorithm::kOutsideTables;
        return algorithm::kInsideTable;
    }
    return algorithm::kOutsideTables;
}

int CDocDenoise::RelateToMainBody(const cv::Rect& box, const cv::Size& page, cv::Rect& band) const {
    const int W = page.width, H = page.height;
    const cv::Rect& B = mainBody;
    if (!algorithm::HasArea(box) || W <= 0 || H <= 0 || !algorithm::HasArea(B)) {
        band = cv::Rect(0, 0, W, H);
        return kMain;
    }
    if (!(box & B).empty()) {
        band = B;
        return kMain;
    }
    const int bottom = B.y + B.height;
    if (box.y + box.height <= B.y) {
        band = cv::Rect(0, 0, W, B.y);
        return kHeader;
    }
    if (box.y >= bottom) {
        band = cv::Rect(0, std::min(bottom, H - 1), W - 1, std::abs(H - 1 - bottom));
        return kFooter;
    }
    if (box.x + box.width <= B.x)
        band = cv::Rect(0, B.y, B.x, B.height);
    else
        band = cv::Rect(B.x + B.width, B.y, W - B.width - B.x, B.height);
    return kEdge;
}

algorithm::CRegionDenoiseBase* CDocDenoise::SelectRegionDenoiser(const cv::Mat& binary, const cv::Rect& box,
                                                                 const cv::Point& centroid) {
    if (binary.empty() || !algorithm::HasArea(box)) return nullptr;
    const cv::Size page = binary.size();
    cv::Rect reference, tableReference, tableFound, band;
    const int contentRelation = RelateToContents(box, reference);
    const int tableRelation = RelateToTables(box, page, tableReference, tableFound);
    int kind = RelateToMainBody(box, page, band);
    if (tableRelation == algorithm::kInsideTable || tableRelation == algorithm::kInsideSmallCell) {
        band = tableFound;
        if (reference.empty() || reference.area() > tableReference.area()) reference = tableReference;
        kind = kTable;
    }
    const auto found = regionDenoisers.find(kind);
    if (found == regionDenoisers.end() || !found->second) return nullptr;
    algorithm::CRegionDenoiseBase* denoiser = found->second.get();
    denoiser->SetRegion(band);
    denoiser->SetScale(scale);
    denoiser->SetCentroid(centroid);
    denoiser->SetReference(reference);
    denoiser->SetContentRelation(contentRelation);
    if (kind == kTable) {
        if (auto* table = dynamic_cast<algorithm::CRegionTableDenoise*>(denoiser))
            table->SetTableRelation(tableRelation);
    }
    return denoiser;
}

void CDocDenoise::JudgeDeferred(const cv::Mat& binary, std::vector<cv::Rect>& result) {
    if (deferredLabels.empty()) return;
    cv::Mat cleaned = binary.clone();
    for (const cv::Rect& noise : result) cleaned(noise & cv::Rect(0, 0, cleaned.cols, cleaned.rows)).setTo(0);
    const algorithm::InkIntegral ink(cleaned);
    for (int label : deferredLabels)
        if (JudgeBlob(cleaned, ink, label)) result.push_back(BoxOf(blobStats, label));
}
