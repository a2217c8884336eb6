/*
 * Turns one table's line drawing into cells. Closed contours that are large, rectangular enough
 * and surrounded by enough crossings are kept. Boxes that match the table outline are drawn on the
 * canvas but not returned as cells.
 */
#include "layout/detail/TableCellTracer.h"

#include <opencv2/imgproc.hpp>

#include "layout/detail/TableRulings.h"

namespace algorithm {

namespace {

// start - growth clipped at 0, length + 2 x growth cut at the far edge as the rule says; a
// non-positive result is an empty window.
void GrowSpan(int start, int length, int growth, int size, WindowClip clip, int& outStart, int& outLength) {
    outStart = std::max(0, start - growth);
    outLength = length + 2 * growth;
    // Example: start 10, length 20, growth 5, size 30 gives start 5 and length 30, which reaches
    // 35 ≥ 30. ShortOfEdge then gives length 24 and AtEdge gives 25. The sum is taken in long long
    // to avoid int overflow.
    if (static_cast<long long>(outStart) + outLength >= size)
        outLength = clip == WindowClip::ShortOfEdge ? size - outStart - 1 : size - outStart;
}

}  // namespace

void TraceTableCells(const cv::Mat& lines, const cv::Rect& region, cv::Mat& canvas, const cv::Mat& joints,
                     const cv::Point& jointOrigin, const CellTraceRules& rules,
                     std::vector<cv::Rect>& cells) {
    if (lines.empty() || region.width <= 0 || region.height <= 0 || canvas.empty() || joints.empty()) return;
    const cv::Rect canvasRegion = region & cv::Rect(0, 0, canvas.cols, canvas.rows);
    // A region reaching outside the canvas yields no cells and draws nothing.
    if (canvasRegion != region) return;
    cv::Mat canvasView = canvas(region);

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    // RETR_CCOMP returns outer borders and holes alike, so the space inside a cell's border is a
    // contour of its own.
    cv::findContours(lines, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    const double regionArea = static_cast<double>(region.width) * region.height;
    std::vector<cv::Point> polygon;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (cv::contourArea(contours[i]) < rules.minContourArea) continue;
        cv::approxPolyDP(contours[i], polygon, rules.polygonTolerance, true);
        const cv::Rect box = cv::boundingRect(polygon);
        if (box.height < rules.minCellSide || box.width < rules.minCellSide) continue;
        const double boxArea = static_cast<double>(box.width) * box.height;
        // Rejects shapes whose simplified polygon fills too little of its box, such as L shapes.
        if (rules.minPolygonFill > 0.0 && cv::contourArea(polygon) / boxArea < rules.minPolygonFill) continue;

        const bool sameSize = box.width == region.width && box.height == region.height;
        if (sameSize || (rules.outlineByShare && boxArea / regionArea > rules.outlineShare)) {
            cv::drawContours(canvasView, contours, static_cast<int>(i), cv::Scalar(255), rules.lineThickness,
                             cv::LINE_8);
            continue;
        }
        cv::Rect window;
        // The window is placed in joint coordinates through jointOrigin, which is why joints may
        // be larger than lines.
        GrowSpan(jointOrigin.x + box.x, box.width, rules.windowGrowth, joints.cols, rules.clip, window.x,
                 window.width);
        GrowSpan(jointOrigin.y + box.y, box.height, rules.windowGrowth, joints.rows, rules.clip, window.y,
                 window.height);
        if (window.width <= 0 || window.height <= 0) continue;
        if (CountContours(joints, window) < rules.minJointContours) continue;
        cv::drawContours(canvasView, contours, static_cast<int>(i), cv::Scalar(255), rules.lineThickness,
                         cv::LINE_8);
        // The box is shifted by the region's corner so the cell is in canvas coordinates.
        cells.push_back(rules.reportWindow ? window : box + region.tl());
    }
}

}  // namespace algorithm
