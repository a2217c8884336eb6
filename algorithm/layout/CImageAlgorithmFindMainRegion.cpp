// Page layout: ruled tables, their cells, content blocks and the main body.
//
// Method: the page is reduced to a long side of 1000 pixels (turned a quarter when its text runs
// vertically, so that lines run horizontally) and binarised (ink 255). The closed binary image
// gives the rulings (openings with thin rectangles rows / 15 tall and cols / 10 wide) and their
// crossings; an outer contour of the rulings that is rectangular and holds more than three
// crossings is a table, and each closed region inside it with more than two crossings around it
// is a cell. The ink without the rulings is smeared along the rows; the large and inky blobs are
// the content blocks. The main body is selected from the blocks and tables
// (MainBodySelector). Everything is mapped back to input pixels at the end.

#include "layout/CImageAlgorithmFindMainRegion.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "common/CImageAlgorithmCommon.h"
#include "frame/AnalysisHooks.h"
#include "internal/AreaReduction.h"
#include "internal/ContentBlockRules.h"
#include "internal/GreyConversion.h"
#include "internal/HorizontalDilation.h"
#include "internal/ImageChecks.h"
#include "internal/InkIntegral.h"
#include "internal/InputCheck.h"
#include "internal/Rounding.h"
#include "internal/RunComponents.h"
#include "layout/detail/LineImageScaling.h"
#include "layout/detail/MainBodySelector.h"
#include "layout/detail/TableCellTracer.h"
#include "layout/detail/TableRulings.h"
#include "recognition/CImageRecognizeTool.h"

namespace {

// Drawing of one kind of item in Draw: rectangle colour and thickness, label scale and colour.
struct ItemStyle {
    cv::Scalar rectColour;   // B, G, R
    int rectThickness;       // pixels
    double labelScale;       // Hershey font scale
    cv::Scalar labelColour;  // B, G, R
};

const ItemStyle kTableStyle{cv::Scalar(255, 0, 0), 2, 2.0, cv::Scalar(255, 0, 0)};
const ItemStyle kCellStyle{cv::Scalar(0, 255, 0), 1, 1.0, cv::Scalar(0, 0, 255)};
const ItemStyle kContentStyle{cv::Scalar(0, 0, 255), 1, 0.5, cv::Scalar(0, 0, 255)};
constexpr int kLabelThickness = 1;  // pixels

constexpr float kWorkLongSide = 1000.0f;      // pixels: long side of the work images
constexpr int kBinaryPageInkLevel = 240;      // grey at or below it is ink on a black-and-white page
constexpr int kVerticalRulingDivisor = 15;    // shortest vertical ruling = rows / 15
constexpr int kHorizontalRulingDivisor = 10;  // shortest horizontal ruling = cols / 10
constexpr int kMinTableJointContours = 4;     // a table holds more than 3 crossings
constexpr int kMinCellJointContours = 3;      // a cell window holds more than 2 crossings

// Content blocks, work pixels.
constexpr int kContentSmearWidth = 19;  // row smear joining the glyphs of a line
constexpr int kMinBlockWidth = 25;      // boxes must be wider than 24 ...
constexpr int kBlockSideTrim = 5;       // the smear widened the box on each side
constexpr int kMinBlockInk = 50;        // ink pixels

bool IsOneChannelByte(const cv::Mat& image) {
    return !image.empty() && image.channels() == 1 && image.depth() == CV_8U;
}

cv::Mat RectKernel3() { return cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)); }

void DrawItem(cv::Mat& canvas, const cv::Rect& rect, int index, const ItemStyle& style) {
    cv::rectangle(canvas, rect, style.rectColour, style.rectThickness, cv::LINE_8);
    cv::putText(canvas, std::to_string(index), cv::Point(rect.x + rect.width, rect.y + rect.height),
                cv::FONT_HERSHEY_COMPLEX, style.labelScale, style.labelColour, kLabelThickness, cv::LINE_8);
}

}  // namespace

CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion()
    : CImageAlgorithmFindMainRegion(FIND_TABLES_AND_CONTENTS) {}

CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion(FindMainRegionOption option)
    : option(option), scale(1.0f), textVertical(false), mainBody(0, 0, 0, 0), detectedBody(0, 0, 0, 0) {}

CImageAlgorithmFindMainRegion::~CImageAlgorithmFindMainRegion() = default;
CImageAlgorithmFindMainRegion::CImageAlgorithmFindMainRegion(const CImageAlgorithmFindMainRegion&) = default;
CImageAlgorithmFindMainRegion& CImageAlgorithmFindMainRegion::operator=(
    const CImageAlgorithmFindMainRegion&) = default;

bool CImageAlgorithmFindMainRegion::Excute(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return FindRegions(image, lineImage, cellMap);
}

bool CImageAlgorithmFindMainRegion::FindRegions(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap) {
    cv::Mat grey, binary;
    if (!Preprocess(image, grey, binary)) {
        // A page without a grey reading (other depths or channel counts) has nothing to find.
        lineImage = cv::Mat::zeros(image.size(), CV_8UC1);
        return true;
    }
    cv::Mat closed;
    cv::morphologyEx(binary, closed, cv::MORPH_CLOSE, RectKernel3());
    cv::Mat lineMask, jointMask;
    std::vector<cv::Rect> workTables;
    FindTableOuterRects(closed, lineMask, jointMask, workTables);
    TableCellMap workCells;
    FindTableCells(lineMask, jointMask, workTables, workCells);

    cv::Mat dilatedLines;
    if (lineMask.empty())
        dilatedLines = cv::Mat::zeros(binary.size(), CV_8UC1);
    else
        cv::dilate(lineMask, dilatedLines, RectKernel3());
    cv::Mat unturnedLines = dilatedLines;
    if (textVertical) cv::rotate(dilatedLines, unturnedLines, cv::ROTATE_90_CLOCKWISE);
    algorithm::ScaleNearest(unturnedLines, lineImage, image.size());

    std::vector<cv::Rect> workBlocks;
    if (option > FIND_TABLES_ONLY) {
        cv::Mat contentImage;
        cv::subtract(binary, dilatedLines, contentImage);
        if (option != FIND_TABLES_AND_MAIN_BODY) FindContents(contentImage, workBlocks);
        if (option >= FIND_TABLES_AND_MAIN_BODY) {
            std::vector<cv::Rect> candidates;
            FindContentsForMainBody(contentImage, candidates);
            candidates.insert(candidates.end(), workTables.begin(), workTables.end());
            cv::Rect detected, merged;
            if (FindMainBody(grey, binary, candidates, static_cast<int>(workTables.size()), detected, merged))
                RestoreMainBodyRatio(image, merged, detected);
        }
    }
    Postprocess(image, workTables, workBlocks, workCells, cellMap);
    return true;
}

bool CImageAlgorithmFindMainRegion::Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary) {
    if (algorithm::IsEmptyImage(image)) return false;
    cv::Mat fullGrey;
    // BGR (and BGRA, read as its colour part) is mixed to grey; a grey page is used as it is.
    if (!algorithm::MakeBlueFirstGrey(image, fullGrey) || !IsOneChannelByte(fullGrey)) {
        grey.release();
        binary.release();
        return false;
    }
    textVertical = CImageAlgorithmCommon::IsImageTextVertical(fullGrey);
    const bool isBinary = algorithm::HasOnlyBlackAndWhite(fullGrey);
    scale = kWorkLongSide / static_cast<float>(std::max(image.rows, image.cols));
    // A reduction averages pixel areas (cv::resize's INTER_AREA, computed by the toolkit), an
    // enlargement interpolates linearly.
    if (scale < 1.0f)
        algorithm::ReduceByArea(fullGrey, grey, scale);
    else
        cv::resize(fullGrey, grey, cv::Size(), scale, scale, cv::INTER_LINEAR);
    if (textVertical) cv::rotate(grey, grey, cv::ROTATE_90_COUNTERCLOCKWISE);
    if (isBinary)
        cv::threshold(grey, binary, kBinaryPageInkLevel, 255, cv::THRESH_BINARY_INV);
    else
        cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    return true;
}

bool CImageAlgorithmFindMainRegion::FindTableOuterRects(cv::Mat& closedBinary, cv::Mat& lineMask,
                                                        cv::Mat& jointMask,
                                                        std::vector<cv::Rect>& tableList) {
    if (!IsOneChannelByte(closedBinary)) return false;
    algorithm::RulingParams rulings;
    rulings.verticalLength = std::max(1, closedBinary.rows / kVerticalRulingDivisor);
    rulings.horizontalLength = std::max(1, closedBinary.cols / kHorizontalRulingDivisor);
    rulings.widenForJoints = false;
    algorithm::ExtractRulings(closedBinary, rulings, lineMask, jointMask);
    algorithm::OutlineParams outlines;
    outlines.minHeight = rulings.verticalLength;
    outlines.minJointContours = kMinTableJointContours;
    algorithm::FindTableOutlines(lineMask, jointMask, outlines, tableList);
    return true;
}

bool CImageAlgorithmFindMainRegion::FindTableCells(cv::Mat& lineMask, cv::Mat& jointMask,
                                                   std::vector<cv::Rect>& tableList,
                                                   TableCellMap& workCells) {
    if (lineMask.empty() || jointMask.empty()) return false;
    algorithm::CellTraceRules rules;
    rules.minPolygonFill = 0.0;
    rules.outlineByShare = false;
    rules.windowGrowth = 1;
    rules.clip = algorithm::WindowClip::AtEdge;
    rules.minJointContours = kMinCellJointContours;
    rules.reportWindow = true;
    cv::Mat canvas = cv::Mat::zeros(lineMask.size(), CV_8UC1);
    const cv::Rect page(0, 0, lineMask.cols, lineMask.rows);
    for (size_t t = 0; t < tableList.size(); ++t) {
        const cv::Rect table = tableList[t] & page;
        if (table.empty()) continue;
        std::vector<cv::Rect> cells;
        algorithm::TraceTableCells(lineMask(table), table, canvas, jointMask, table.tl(), rules, cells);
        if (!cells.empty()) {
            std::vector<cv::Rect>& target = workCells[t];
            target.insert(target.end(), cells.begin(), cells.end());
        }
    }
    lineMask = canvas;
    return true;
}

bool CImageAlgorithmFindMainRegion::FindContents(cv::Mat& contentImage, std::vector<cv::Rect>& blockList) {
    if (!IsOneChannelByte(contentImage)) return false;
    const int rows = contentImage.rows;
    const int cols = contentImage.cols;
    cv::Mat smeared;
    algorithm::DilateHorizontally(contentImage, smeared, kContentSmearWidth / 2);
    cv::Mat stats;
    const int count = algorithm::ComponentBoxesByRuns(smeared, stats);
    const algorithm::InkIntegral ink(contentImage);
    for (int label = 1; label < count; ++label) {
        const cv::Rect box = algorithm::ComponentBox(stats, label);
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (!algorithm::IsBlockShaped(box, area, contentImage.size(), kMinBlockWidth)) continue;
        const cv::Rect block(box.x + kBlockSideTrim, box.y, box.width - 2 * kBlockSideTrim, box.height);
        cv::Rect clipped;
        clipped.x = std::max(0, block.x);
        clipped.width = clipped.x + block.width >= cols ? cols - clipped.x - 1 : block.width;
        clipped.y = std::max(0, block.y);
        clipped.height = clipped.y + block.height >= rows ? rows - clipped.y - 1 : block.height;
        if (clipped.width <= 0 || clipped.height <= 0) continue;
        if (ink.Count(clipped) >= kMinBlockInk) blockList.push_back(block);
    }
    return true;
}

cv::Rect CImageAlgorithmFindMainRegion::ToInput(const cv::Rect& work, const cv::Size& inputSize) const {
    const auto back = [this](int v) {
        return algorithm::RoundHalfAwayFromZero(static_cast<float>(v) / scale);
    };
    cv::Rect mapped(back(work.x), back(work.y), back(work.width), back(work.height));
    if (textVertical)
        mapped = cv::Rect(inputSize.width - mapped.height - mapped.y, mapped.x, mapped.height, mapped.width);
    cv::Size size = inputSize;
    return CImageAlgorithmCommon::GetSafeRectOfImage(mapped, size);
}

void CImageAlgorithmFindMainRegion::Postprocess(cv::Mat& image, std::vector<cv::Rect>& workTables,
                                                std::vector<cv::Rect>& workBlocks, TableCellMap& workCells,
                                                TableCellMap& cellMap) {
    if (algorithm::IsEmptyImage(image)) return;
    // Keys are positions in tables (the list GetTables returns): on a second run they differ
    // from the positions in this run's work list.
    const size_t firstOfRun = tables.size();
    for (size_t i = 0; i < workTables.size(); ++i) {
        tables.push_back(ToInput(workTables[i], image.size()));
        const auto cells = workCells.find(i);
        if (cells == workCells.end()) continue;
        std::vector<cv::Rect>& target = cellMap[firstOfRun + i];
        for (const cv::Rect& cell : cells->second) target.push_back(ToInput(cell, image.size()));
    }
    for (const cv::Rect& block : workBlocks) {
        const cv::Rect grown(block.x - 1, block.y - 1, block.width + 2, block.height + 2);
        contents.push_back(ToInput(grown, image.size()));
    }
}

cv::Rect CImageAlgorithmFindMainRegion::GetMainBody(bool merged) const {
    return merged ? mainBody : detectedBody;
}

std::vector<cv::Rect> CImageAlgorithmFindMainRegion::GetTables() const { return tables; }

std::vector<cv::Rect> CImageAlgorithmFindMainRegion::GetContents() const { return contents; }

cv::Mat CImageAlgorithmFindMainRegion::Draw(const cv::Mat& image, const std::vector<cv::Rect>& tableList,
                                            const TableCellMap& cellMap,
                                            const std::vector<cv::Rect>& contentList) {
    if (algorithm::IsEmptyImage(image)) return cv::Mat();
    cv::Mat canvas;
    if (image.channels() == 1) {
        cv::cvtColor(image, canvas, cv::COLOR_GRAY2BGR);
    } else {
        canvas = image.clone();
    }
    for (size_t i = 0; i < tableList.size(); ++i)
        DrawItem(canvas, tableList[i], static_cast<int>(i), kTableStyle);
    for (const auto& entry : cellMap) {
        const std::vector<cv::Rect>& cells = entry.second;
        for (size_t k = 0; k < cells.size(); ++k) DrawItem(canvas, cells[k], static_cast<int>(k), kCellStyle);
    }
    for (size_t k = 0; k < contentList.size(); ++k) {
        DrawItem(canvas, contentList[k], static_cast<int>(k), kContentStyle);
    }
    return canvas;
}

// The slot of the replaceable main-body detector; empty means the library's own recogniser.
namespace {

struct DetectorSlot {
    std::mutex guard;
    MainBodyDetector detector;
};

DetectorSlot& Slot() {
    static DetectorSlot slot;
    return slot;
}

// The detector in the slot, or the recogniser when the slot is empty; called outside the lock.
cv::Rect DetectMainBody(cv::Mat& grey) {
    MainBodyDetector detector;
    {
        DetectorSlot& slot = Slot();
        std::lock_guard<std::mutex> lock(slot.guard);
        detector = slot.detector;
    }
    if (detector) return detector(grey);
    return CImageRecognizeTool::RecognizeMainBody(grey);
}

}  // namespace

MainBodyDetector ReplaceMainBodyDetector(MainBodyDetector detector) {
    DetectorSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    std::swap(slot.detector, detector);
    return detector;
}

// The main-body steps are the selector's; these members keep them reachable for derived classes.

bool CImageAlgorithmFindMainRegion::FindContentsForMainBody(cv::Mat& contentImage,
                                                            std::vector<cv::Rect>& blockList) {
    return algorithm::MainBodySelector::FindBlocks(contentImage, blockList);
}

void CImageAlgorithmFindMainRegion::ExpandSmallIntialMainBody(cv::Rect& rect, cv::Size size) {
    algorithm::MainBodySelector::StretchToBodyBand(rect, size);
}

bool CImageAlgorithmFindMainRegion::FindMainBody(cv::Mat& grey, cv::Mat& binary,
                                                 std::vector<cv::Rect>& candidates, int tableCount,
                                                 cv::Rect& detected, cv::Rect& merged) {
    if (algorithm::IsEmptyImage(grey) || algorithm::IsEmptyImage(binary) || candidates.empty()) return false;
    const cv::Rect body = DetectMainBody(grey);
    if (!algorithm::HasArea(body)) return false;
    detected = body;
    merged = algorithm::MainBodySelector::Merge(binary, candidates, tableCount, body);
    return true;
}

cv::Rect CImageAlgorithmFindMainRegion::GetFromIntersectContent(cv::Mat& binary, cv::Rect X, cv::Rect I) {
    return algorithm::MainBodySelector::PartInBody(binary, X, I);
}

bool CImageAlgorithmFindMainRegion::IsValidContent(cv::Mat& binary, cv::Mat& view, cv::Rect X, int n) {
    return algorithm::MainBodySelector::IsRealContent(binary, view, X, n);
}

bool CImageAlgorithmFindMainRegion::IsPageNumContent(cv::Mat& binary, cv::Rect X, int n, cv::Point P) {
    return algorithm::MainBodySelector::IsPageNumber(binary, X, n, P);
}

bool CImageAlgorithmFindMainRegion::IsHeaderContent(cv::Mat& binary, cv::Rect X, int, cv::Point P) {
    return algorithm::MainBodySelector::IsRunningHeader(binary, X, P);
}

void CImageAlgorithmFindMainRegion::RestoreMainBodyRatio(cv::Mat& image, cv::Rect merged, cv::Rect detected) {
    if (algorithm::IsEmptyImage(image)) return;
    mainBody = ToInput(merged, image.size());
    detectedBody = ToInput(detected, image.size());
}
