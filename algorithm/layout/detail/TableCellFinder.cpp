/*
 * Finds the cells of each known ruled table and marks its sub-tables. FindCells works on each
 * table's grown region in three steps: MendRulings closes short gaps between aligned crossings,
 * TraceCells turns the mended lines into cells drawn on a shared canvas, and ResolveNestedCells
 * drops nested cells and extracts tiled ones. Every table's drawing lands on one canvas. That
 * canvas is added to lineMask only after all tables are done.
 */
#include "layout/detail/TableCellFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "common/CImageAlgorithmCommon.h"
#include "internal/InkIntegral.h"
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

// Computed in double so the product of two large sides cannot overflow int.
double Area(const cv::Rect& r) { return static_cast<double>(r.width) * r.height; }

}  // namespace

namespace algorithm {

TableCellFinder::TableCellFinder(int maxJointArea, int alignTolerance)
    : maxJointArea_(maxJointArea), alignTolerance_(alignTolerance) {}

void TableCellFinder::FindCells(const cv::Mat& binary, std::vector<cv::Rect>& tableList, cv::Mat& lineMask,
                                const cv::Mat& jointMask, CellMap& cells,
                                std::vector<SubTable>& subTables) const {
    if (binary.empty() || tableList.empty()) return;
    cv::Mat cellCanvas = cv::Mat::zeros(binary.size(), CV_8UC1);
    // Captured before the loop, so sub-tables appended during it are not searched for cells again.
    const size_t tableCount = tableList.size();
    for (size_t i = 0; i < tableCount; ++i) {
        cv::Rect region(tableList[i].x - kTableMarginPx, tableList[i].y - kTableMarginPx,
                        tableList[i].width + 2 * kTableMarginPx, tableList[i].height + 2 * kTableMarginPx);
        cv::Size size = binary.size();
        region = CImageAlgorithmCommon::GetSafeRectOfImage(region, size);
        if (region.width <= 0 || region.height <= 0) continue;
        const cv::Mat lineView = lineMask(region);
        const cv::Mat jointView = jointMask(region);
        // An empty result (no small crossings) makes the tracer return at once, so such a table
        // gets no cells.
        const cv::Mat mended = MendRulings(jointView, lineView);
        std::vector<cv::Rect> tableCells;
        TraceCells(mended, region, cellCanvas, jointView, tableCells);
        std::vector<cv::Rect> split;
        ResolveNestedCells(cellCanvas, tableCells, split);
        // A table with no accepted cell gets no entry in cells at all.
        if (!tableCells.empty()) cells[i] = tableCells;
        // The first rectangle of split becomes a new table at the end of tableList; the rest of
        // split become its cells.
        if (!split.empty()) {
            tableList.push_back(split.front());
            const size_t subTable = tableList.size() - 1;
            cells[subTable] = std::vector<cv::Rect>(split.begin() + 1, split.end());
            subTables.emplace_back(subTable, i);
        }
    }
    // Done after the loop: lineView is a view into lineMask, so each table's mending still sees
    // the original rulings. The 8-bit add saturates at 255.
    cv::add(lineMask, cellCanvas, lineMask);
}

cv::Mat TableCellFinder::MendRulings(const cv::Mat& jointView, const cv::Mat& lineView) const {
    std::vector<cv::Point> points = JointPoints(jointView, maxJointArea_);
    if (points.empty() || lineView.empty()) return cv::Mat();
    cv::Mat mended = lineView.clone();
    CloseGapsAlong(lineView, points, mended, true);
    CloseGapsAlong(lineView, points, mended, false);
    return mended;
}

bool TableCellFinder::CloseGapsAlong(const cv::Mat& lineView, std::vector<cv::Point>& points, cv::Mat& mended,
                                     bool horizontal) const {
    if (lineView.empty() || points.empty() || mended.empty()) return false;
    // Reorders points in place, so the vertical pass sorts them again for columns.
    OrderJoints(points, alignTolerance_, horizontal);
    for (size_t k = 1; k < points.size(); ++k) {
        const cv::Point p = points[k - 1];
        const cv::Point q = points[k];
        const int across = horizontal ? std::abs(p.y - q.y) : std::abs(p.x - q.x);
        // Only neighbours in the same row (column) are joined; pairs at least the tolerance apart
        // across it are left alone.
        if (across >= alignTolerance_) continue;
        const cv::Rect strip(std::min(p.x, q.x), std::min(p.y, q.y), std::abs(p.x - q.x) + 1,
                             std::abs(p.y - q.y) + 1);
        // Measured on the unmended lines, so the horizontal pass does not feed the vertical one.
        const double fill = static_cast<double>(CountInk(lineView, strip)) / Area(strip);
        // Example: joints (10,50) and (40,50) give a 31 by 1 strip. With 20 ink pixels, fill is
        // about 0.65 and the line is drawn. With 31, fill is 1.0 and the strip is already closed.
        // With 10, fill is about 0.32, too little to count as a broken rule.
        if (fill > kMinGapFill && fill < kMaxGapFill) cv::line(mended, p, q, cv::Scalar(255), 1, cv::LINE_8);
    }
    return true;
}

void TableCellFinder::TraceCells(const cv::Mat& mended, const cv::Rect& region, cv::Mat& cellCanvas,
                                 const cv::Mat& jointView, std::vector<cv::Rect>& cells) {
    const CellTraceRules rules;  // the defaults are the table finder's rules
    TraceTableCells(mended, region, cellCanvas, jointView, cv::Point(0, 0), rules, cells);
}

void TableCellFinder::ResolveNestedCells(cv::Mat& cellCanvas, std::vector<cv::Rect>& cells,
                                         std::vector<cv::Rect>& split) {
    if (cellCanvas.empty() || cells.empty()) return;
    std::set<size_t> remove;
    std::map<size_t, std::set<size_t>> contains;
    // Every ordered pair is visited, so each containment is seen from both sides.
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
                // Example: i is 100x100, j is 200x200 and the overlap is 95x100. Then g is 0.95
                // and h is about 0.24, so i is removed as mostly inside j.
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
    // Each removed cell with at least two contained cells is tested as a container. For example, a
    // 100x100 container with two 50x95 tiles has a tile share of 0.95 and is accepted.
    for (const auto& [container, inside] : contains) {
        // One inner cell alone cannot tile a container; it is only dropped.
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
    // Erased from the highest index down, so the indices still to be erased stay valid. The whole
    // rectangle, clipped to the canvas, is zeroed.
    for (auto it = remove.rbegin(); it != remove.rend(); ++it) {
        cellCanvas(cells[*it] & cv::Rect(0, 0, cellCanvas.cols, cellCanvas.rows)).setTo(0);
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*it));
    }
}

}  // namespace algorithm
