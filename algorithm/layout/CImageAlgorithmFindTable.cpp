// Ruled tables.
//
// Method: the page is reduced to a long side of 1000 pixels and binarised (ink = 255). Openings
// with thin rectangles 1/25 of the long side long keep the horizontal and vertical rulings;
// their crossings are the joints. Filled blobs (solid blocks, pictures, dense text) are erased
// from the rulings, and joints that are not crossings of thin lines are dropped. Each outer
// contour of the rulings that is rectangular and holds at least four joint contours is a table.
// Per table the short gaps between neighbouring joints are closed, the closed regions between
// the lines become cells, and a cell tiled by other cells becomes a sub-table (TableCellFinder).
// Rectangles are scaled back to the page at the end.

#include "layout/CImageAlgorithmFindTable.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "common/CImageAlgorithmCommon.h"
#include "internal/AreaReduction.h"
#include "internal/ContentTests.h"
#include "internal/GreyConversion.h"
#include "internal/ImageChecks.h"
#include "internal/InkIntegral.h"
#include "internal/InputCheck.h"
#include "internal/Rounding.h"
#include "internal/RunComponents.h"
#include "layout/detail/LineImageScaling.h"
#include "layout/detail/TableCellFinder.h"
#include "layout/detail/TableGridBuilder.h"
#include "layout/detail/TableRulings.h"

namespace {

constexpr float kWorkLongSide = 1000.0f;  // pixels: long side of the work images
constexpr int kBinaryPageInkLevel = 240;  // grey at or below it is ink on a binary page
constexpr int kGreyPageInkLevel = 235;    // ... on other pages
constexpr int kRulingLengthDivisor = 25;  // shortest ruling = long side / 25 (40 work pixels)

constexpr int kMinFilledBlobSide = 11;  // pixels: smaller blobs are never erased as filled
constexpr double kMaxRulingFill = 0.2;  // share of a blob's box that rulings may cover

constexpr double kMaxJointAspect = 5.0;  // height / width of a crossing blob
constexpr double kMinJointAspect = 0.2;
constexpr int kJointReach = 10;           // pixels: smallest isolation reach and window side
constexpr float kJointIsolation = 0.99f;  // share of the neighbourhood's joints that is its own
constexpr double kCrowdedLines = 0.6;     // line share of the window that removes any joint
constexpr double kBusyLines = 0.3;        // ... that removes a joint isolated along no axis

cv::Rect SafeRect(cv::Rect rect, cv::Size size) {
    return CImageAlgorithmCommon::GetSafeRectOfImage(rect, size);
}

}  // namespace

CImageAlgorithmFindTable::CImageAlgorithmFindTable() : CImageAlgorithmFindTable(false) {}

CImageAlgorithmFindTable::CImageAlgorithmFindTable(bool buildCellInfo)
    : scale(1.0f),
      buildCellInfo(buildCellInfo),
      lineWidthLimit(5),
      maxJointArea(100),
      jointAlignTolerance(10) {}

CImageAlgorithmFindTable::~CImageAlgorithmFindTable() = default;
CImageAlgorithmFindTable::CImageAlgorithmFindTable(const CImageAlgorithmFindTable&) = default;
CImageAlgorithmFindTable& CImageAlgorithmFindTable::operator=(const CImageAlgorithmFindTable&) = default;

bool CImageAlgorithmFindTable::Excute(cv::Mat& image, cv::Mat& lineImage, TableCellMap& cellMap) {
    // Grey, BGR and BGRA pages; Preprocess refuses what it cannot read.
    if (algorithm::CheckInput(image, algorithm::kGreyBgrOrBgraPage) == algorithm::InputFit::Empty)
        return false;
    cv::Mat grey, binary, lineMask, jointMask;
    Preprocess(image, grey, binary);
    std::vector<cv::Rect> workTables;
    FindTableOuterRects(binary, lineMask, jointMask, workTables);
    TableCellMap workCells;
    FindTableCells(binary, workTables, lineMask, jointMask, workCells);
    const size_t firstOfRun = tables.size();
    Postprocess(image, workTables, workCells, cellMap);

    if (lineMask.empty())
        lineImage = cv::Mat::zeros(image.size(), CV_8UC1);
    else
        algorithm::ScaleNearest(lineMask, lineImage, image.size());

    // Records for this run's tables only: the earlier runs' tables have theirs already.
    if (buildCellInfo) {
        for (size_t i = firstOfRun; i < tables.size(); ++i) {
            const auto cells = cellMap.find(i);
            if (cells == cellMap.end()) continue;
            TableCellBuildInfo record;
            record.isSubTable = subTableParents.count(i) > 0;
            algorithm::TableGridBuilder(image, tables[i], cells->second).Build(record);
            cellInfos.push_back(record);
        }
    }
    return true;
}

std::vector<cv::Rect> CImageAlgorithmFindTable::GetTables(std::vector<TableCellBuildInfo>& info) const {
    info = cellInfos;
    return tables;
}

bool CImageAlgorithmFindTable::Preprocess(cv::Mat& image, cv::Mat& grey, cv::Mat& binary) {
    if (algorithm::IsEmptyImage(image)) return false;
    scale = kWorkLongSide / static_cast<float>(std::max(image.rows, image.cols));
    // Outside 8-bit grey, BGR and BGRA there is no grey reading of the page: nothing is found.
    if (algorithm::CheckInput(image, algorithm::kGreyBgrOrBgraPage) != algorithm::InputFit::Accepted) {
        grey.release();
        binary.release();
        return false;
    }
    // A BGRA page is judged and converted as its BGR part.
    cv::Mat colour = image;
    if (image.channels() == 4) cv::cvtColor(image, colour, cv::COLOR_BGRA2BGR);
    // One pass with an early stop on a grey page, where the general check makes four.
    const bool isBinary = colour.channels() == 1 ? algorithm::HasOnlyBlackAndWhite(colour)
                                                 : CImageAlgorithmCommon::IsBinaryImage(colour);
    const cv::Mat* source = &colour;
    cv::Mat converted;
    if (colour.channels() == 3) {
        algorithm::MakeBlueFirstGrey(colour, converted);
        source = &converted;
    }
    // A reduction averages pixel areas (cv::resize's INTER_AREA, computed by the toolkit), an
    // enlargement interpolates linearly.
    if (scale < 1.0f)
        algorithm::ReduceByArea(*source, grey, scale);
    else
        cv::resize(*source, grey, cv::Size(), scale, scale, cv::INTER_LINEAR);
    cv::threshold(grey, binary, isBinary ? kBinaryPageInkLevel : kGreyPageInkLevel, 255,
                  cv::THRESH_BINARY_INV);
    return true;
}

bool CImageAlgorithmFindTable::FindTableOuterRects(cv::Mat& binary, cv::Mat& lineMask, cv::Mat& jointMask,
                                                   std::vector<cv::Rect>& tableList) {
    if (binary.empty() || binary.channels() != 1) return false;
    const int rulingLength = std::max(1, std::max(binary.rows, binary.cols) / kRulingLengthDivisor);
    algorithm::RulingParams rulings;
    rulings.verticalLength = rulingLength;
    rulings.horizontalLength = rulingLength;
    rulings.widenForJoints = true;
    algorithm::ExtractRulings(binary, rulings, lineMask, jointMask);
    FilterTableMask(binary, lineMask, jointMask);
    FilterTableJoints(binary, lineMask, jointMask);

    algorithm::OutlineParams outlines;
    outlines.minHeight = rulingLength;
    std::vector<cv::Rect> found;
    algorithm::FindTableOutlines(lineMask, jointMask, outlines, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const cv::Rect& a, const cv::Rect& b) { return a.y < b.y; });
    tableList.insert(tableList.end(), found.begin(), found.end());
    return true;
}

bool CImageAlgorithmFindTable::FilterTableMask(cv::Mat& binary, cv::Mat& lineMask, cv::Mat& jointMask) {
    if (binary.empty() || lineMask.empty() || jointMask.empty()) return false;
    // Boxes from the runs (the labels, boxes and order of OpenCV's 8-connected labelling, without
    // a label image: the masks are mostly empty).
    cv::Mat stats;
    const int count = algorithm::ComponentBoxesByRuns(lineMask, stats);
    // Labels in the order the labelling gives them; each count sees the erasures made so far.
    for (int label = 1; label < count; ++label) {
        const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                           stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        if (box.width > lineMask.cols / 3 && box.height > lineMask.rows / 3) continue;  // a table frame
        if (box.width < kMinFilledBlobSide || box.height < kMinFilledBlobSide) continue;
        const double fill = static_cast<double>(algorithm::CountInk(lineMask, box)) / box.area();
        if (fill > kMaxRulingFill) {
            lineMask(box).setTo(0);
            jointMask(box).setTo(0);
        }
    }
    return true;
}

bool CImageAlgorithmFindTable::FilterTableJoints(cv::Mat& binary, cv::Mat& lineMask, cv::Mat& jointMask) {
    if (binary.empty() || lineMask.empty() || jointMask.empty()) return false;
    cv::Mat stats;
    const int count = algorithm::ComponentBoxesByRuns(jointMask, stats);
    std::vector<cv::Rect> removed;
    const auto remove = [&](const cv::Rect& box) {
        jointMask(box).setTo(0);
        removed.push_back(box);
    };
    for (int label = 1; label < count; ++label) {
        const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                           stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        // The joint mask changes inside this loop: count on the live image.
        const int ink = algorithm::CountInk(jointMask, box);
        const double aspect = static_cast<double>(box.height) / box.width;
        if (area > maxJointArea || ink > maxJointArea || aspect > kMaxJointAspect ||
            aspect < kMinJointAspect) {
            remove(box);
            continue;
        }
        const int reachY = box.height > kJointReach ? box.height : kJointReach;
        const int reachX = box.width > kJointReach ? box.width : kJointReach;
        const bool up = algorithm::IsInkIsolated(jointMask, box, ink, algorithm::kIsolateVertically, 0,
                                                 reachY, kJointIsolation);
        const bool side = algorithm::IsInkIsolated(jointMask, box, ink, algorithm::kIsolateHorizontally,
                                                   reachX, 0, kJointIsolation);
        if (up && side) continue;

        cv::Rect window = box;
        if (window.width < kJointReach) {
            window.x -= (kJointReach - window.width) / 2;
            window.width = kJointReach;
        }
        if (window.height < kJointReach) {
            window.y -= (kJointReach - window.height) / 2;
            window.height = kJointReach;
        }
        window = SafeRect(window, lineMask.size());
        // An empty window (a joint in the last row or column) has no lines around it.
        const double lines = algorithm::HasArea(window)
                                 ? static_cast<double>(algorithm::CountInk(lineMask, window)) / window.area()
                                 : 0.0;
        if (lines > kCrowdedLines || (!up && !side && lines > kBusyLines)) remove(box);
    }
    for (const cv::Rect& box : removed) lineMask(box).setTo(0);
    return true;
}

void CImageAlgorithmFindTable::Postprocess(cv::Mat& image, std::vector<cv::Rect>& workTables,
                                           TableCellMap& workCells, TableCellMap& cellMap) {
    if (algorithm::IsEmptyImage(image)) return;
    const auto toImage = [&](const cv::Rect& r) {
        const cv::Rect scaled(algorithm::RoundHalfAwayFromZero(static_cast<float>(r.x) / scale),
                              algorithm::RoundHalfAwayFromZero(static_cast<float>(r.y) / scale),
                              algorithm::RoundHalfAwayFromZero(static_cast<float>(r.width) / scale),
                              algorithm::RoundHalfAwayFromZero(static_cast<float>(r.height) / scale));
        return SafeRect(scaled, image.size());
    };
    // Keys are positions in tables (the list GetTables returns), not in this run's work list:
    // on a second run they differ.
    const size_t firstOfRun = tables.size();
    for (size_t i = 0; i < workTables.size(); ++i) {
        tables.push_back(toImage(workTables[i]));
        const auto cells = workCells.find(i);
        if (cells == workCells.end()) continue;
        std::vector<cv::Rect>& target = cellMap[firstOfRun + i];
        for (const cv::Rect& cell : cells->second) target.push_back(toImage(cell));
    }
}

// The cell steps are the cell finder's; these members keep them reachable for derived classes.

bool CImageAlgorithmFindTable::FindTableCells(cv::Mat& binary, std::vector<cv::Rect>& tableList,
                                              cv::Mat& lineMask, cv::Mat& jointMask,
                                              TableCellMap& workCells) {
    if (binary.empty() || tableList.empty()) return false;
    std::vector<algorithm::TableCellFinder::SubTable> subTables;
    algorithm::TableCellFinder(maxJointArea, jointAlignTolerance)
        .FindCells(binary, tableList, lineMask, jointMask, workCells, subTables);
    // Sub-tables are recorded under positions in the list GetTables returns, where this run's
    // tables will start after the earlier runs' ones.
    const std::uint64_t firstOfRun = tables.size();
    for (const auto& [subTable, parent] : subTables)
        subTableParents[firstOfRun + subTable] = firstOfRun + parent;
    return true;
}

cv::Mat CImageAlgorithmFindTable::ConnectBreakLine(cv::Mat& jointView, cv::Mat& lineView,
                                                   cv::Mat& /*binaryView*/) {
    return algorithm::TableCellFinder(maxJointArea, jointAlignTolerance).MendRulings(jointView, lineView);
}

bool CImageAlgorithmFindTable::ConnectNeighborJoints(cv::Mat& lineView, std::vector<cv::Point>& points,
                                                     cv::Mat& mended, bool horizontal) {
    return algorithm::TableCellFinder(maxJointArea, jointAlignTolerance)
        .CloseGapsAlong(lineView, points, mended, horizontal);
}

void CImageAlgorithmFindTable::ExtractCellsFromTableLines(cv::Mat& mended, cv::Rect region,
                                                          cv::Mat& cellCanvas, cv::Mat& jointView,
                                                          std::vector<cv::Rect>& cells) {
    algorithm::TableCellFinder::TraceCells(mended, region, cellCanvas, jointView, cells);
}

void CImageAlgorithmFindTable::FilterTableCells(cv::Mat& cellCanvas, std::vector<cv::Rect>& cells,
                                                std::vector<cv::Rect>& split) {
    algorithm::TableCellFinder::ResolveNestedCells(cellCanvas, cells, split);
}
