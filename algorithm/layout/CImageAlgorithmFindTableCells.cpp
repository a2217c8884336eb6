// Ruled tables, second half: the cells of each table found by the outline search.
//
// Per table (its rectangle grown by 2 pixels): joints closer than the alignment tolerance across
// a row (column) whose connecting strip is partly covered by rulings get a line drawn between
// them, closing gaps left by faint or broken rules. The contours of the mended lines with their
// holes are the candidate cells; a candidate that is the table's own outline is drawn but not
// kept, the others are kept when more than three joint contours lie around them. Nested
// candidates are resolved: a cell inside another is dropped, and a cell tiled by two or more
// others becomes a sub-table with those cells.

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <map>
#include <set>

#include "common/CImageAlgorithmCommon.h"
#include "internal/InkIntegral.h"
#include "layout/CImageAlgorithmFindTable.h"
#include "layout/detail/TableCellTracer.h"
#include "layout/detail/TableJoints.h"

namespace {

constexpr int kTableMarginPx = 2;         // a table's region grows by this on every side
constexpr double kMinGapFill = 0.5;       // a strip between joints needs more rulings than this
constexpr double kMaxGapFill = 0.999;     // ... and less, or it is already closed
constexpr double kMinOverlapShare = 0.1;  // overlaps at or below this share are ignored
constexpr double kMostlyInside = 0.9;     // a cell this much inside a larger one is dropped
constexpr double kMinTiling = 0.85;       // tiles cover this much of a container ...
constexpr double kMaxTiling = 1.05;       // ... at most this much
constexpr double kLooseTiling = 0.8;      // tiles with gaps: their bounding box must then cover
constexpr double kMinTilesBox = 0.88;     // between these shares of the container
constexpr double kMaxTilesBox = 1.05;

double Area(const cv::Rect& r) { return static_cast<double>(r.width) * r.height; }

}  // namespace

bool CImageAlgorithmFindTable::FindTableCells(cv::Mat& binary, std::vector<cv::Rect>& tableList,
                                              cv::Mat& lineMask, cv::Mat& jointMask,
                                              TableCellMap& workCells) {
    if (binary.empty() || tableList.empty()) return false;
    cv::Mat cellCanvas = cv::Mat::zeros(binary.size(), CV_8UC1);
    // Sub-tables are recorded under positions in the list GetTables returns, where this run's
    // tables will start after the earlier runs' ones.
    const std::uint64_t firstOfRun = tables.size();
    const size_t tableCount = tableList.size();
    for (size_t i = 0; i < tableCount; ++i) {
        cv::Rect region(tableList[i].x - kTableMarginPx, tableList[i].y - kTableMarginPx,
                        tableList[i].width + 2 * kTableMarginPx, tableList[i].height + 2 * kTableMarginPx);
        cv::Size size = binary.size();
        region = CImageAlgorithmCommon::GetSafeRectOfImage(region, size);
        if (region.width <= 0 || region.height <= 0) continue;
        cv::Mat binaryView = binary(region);
        cv::Mat lineView = lineMask(region);
        cv::Mat jointView = jointMask(region);
        cv::Mat mended = ConnectBreakLine(jointView, lineView, binaryView);
        std::vector<cv::Rect> cells;
        ExtractCellsFromTableLines(mended, region, cellCanvas, jointView, cells);
        std::vector<cv::Rect> split;
        FilterTableCells(cellCanvas, cells, split);
        if (!cells.empty()) workCells[i] = cells;
        if (!split.empty()) {
            tableList.push_back(split.front());
            const size_t subTable = tableList.size() - 1;
            workCells[subTable] = std::vector<cv::Rect>(split.begin() + 1, split.end());
            subTableParents[firstOfRun + subTable] = firstOfRun + i;
        }
    }
    cv::add(lineMask, cellCanvas, lineMask);
    return true;
}

cv::Mat CImageAlgorithmFindTable::ConnectBreakLine(cv::Mat& jointView, cv::Mat& lineView,
                                                   cv::Mat& /*binaryView*/) {
    std::vector<cv::Point> points = algorithm::JointPoints(jointView, maxJointArea);
    if (points.empty() || lineView.empty()) return cv::Mat();
    cv::Mat mended = lineView.clone();
    ConnectNeighborJoints(lineView, points, mended, true);
    ConnectNeighborJoints(lineView, points, mended, false);
    return mended;
}

bool CImageAlgorithmFindTable::ConnectNeighborJoints(cv::Mat& lineView, std::vector<cv::Point>& points,
                                                     cv::Mat& mended, bool horizontal) {
    if (lineView.empty() || points.empty() || mended.empty()) return false;
    algorithm::OrderJoints(points, jointAlignTolerance, horizontal);
    for (size_t k = 1; k < points.size(); ++k) {
        const cv::Point p = points[k - 1];
        const cv::Point q = points[k];
        const int across = horizontal ? std::abs(p.y - q.y) : std::abs(p.x - q.x);
        if (across >= jointAlignTolerance) continue;
        const cv::Rect strip(std::min(p.x, q.x), std::min(p.y, q.y), std::abs(p.x - q.x) + 1,
                             std::abs(p.y - q.y) + 1);
        // Measured on the unmended lines, so the horizontal pass does not feed the vertical one.
        const double fill = static_cast<double>(algorithm::CountInk(lineView, strip)) / Area(strip);
        if (fill > kMinGapFill && fill < kMaxGapFill) cv::line(mended, p, q, cv::Scalar(255), 1, cv::LINE_8);
    }
    return true;
}

void CImageAlgorithmFindTable::ExtractCellsFromTableLines(cv::Mat& mended, cv::Rect region,
                                                          cv::Mat& cellCanvas, cv::Mat& jointView,
                                                          std::vector<cv::Rect>& cells) {
    algorithm::CellTraceRules rules;  // the defaults are this class's rules
    algorithm::TraceTableCells(mended, region, cellCanvas, jointView, cv::Point(0, 0), rules, cells);
}

void CImageAlgorithmFindTable::FilterTableCells(cv::Mat& cellCanvas, std::vector<cv::Rect>& cells,
                                                std::vector<cv::Rect>& split) {
    if (cellCanvas.empty() || cells.empty()) return;
    std::set<size_t> remove;
    std::map<size_t, std::set<size_t>> contains;
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = 0; j < cells.size(); ++j) {
            if (i == j) continue;
            const cv::Rect overlap = cells[i] & cells[j];
            if (overlap.empty()) continue;
            if (cells[i] == cells[j]) {
                // The same region traced twice: keep the first, so one of them survives.
                remove.insert(std::max(i, j));
            } else if (overlap == cells[i]) {
                remove.insert(i);
                contains[j].insert(i);
            } else if (overlap == cells[j]) {
                remove.insert(j);
                contains[i].insert(j);
            } else {
                const double g = Area(overlap) / Area(cells[i]);
                const double h = Area(overlap) / Area(cells[j]);
                if (g <= kMinOverlapShare || h <= kMinOverlapShare) continue;
                if (g > kMostlyInside && g > h)
                    remove.insert(i);
                else if (h > kMostlyInside && g < h)
                    remove.insert(j);
            }
        }
    }
    for (const auto& [container, inside] : contains) {
        if (inside.size() < 2) continue;
        double tiles = 0.0;
        cv::Rect bounds = cells[*inside.begin()];
        for (size_t k : inside) {
            tiles += Area(cells[k]);
            bounds |= cells[k];
        }
        const double share = tiles / Area(cells[container]);
        const double boxShare = Area(bounds) / Area(cells[container]);
        const bool accepted = (share > kMinTiling && share < kMaxTiling) ||
                              (share > kLooseTiling && boxShare > kMinTilesBox && boxShare < kMaxTilesBox);
        if (!accepted) continue;
        split.push_back(cells[container]);
        for (size_t k : inside) split.push_back(cells[k]);
    }
    for (auto it = remove.rbegin(); it != remove.rend(); ++it) {
        cellCanvas(cells[*it] & cv::Rect(0, 0, cellCanvas.cols, cellCanvas.rows)).setTo(0);
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}
