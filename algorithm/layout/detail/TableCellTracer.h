#pragma once

// The cell stage of the table searches, shared by table detection and main-region detection
// with their own rules: the closed regions between one table's lines become cells when enough
// crossings surround them; the table's own outline and the accepted cells are drawn on a canvas.

#include <opencv2/core.hpp>

#include <vector>

namespace algorithm {

// How a window that reaches the far edge of the joint image is cut.
enum class WindowClip {
    ShortOfEdge,  // it ends one pixel before the edge (size - left - 1)
    AtEdge,       // it ends at the edge (size - left)
};

struct CellTraceRules {
    double minContourArea = 100.0;  // square pixels
    double polygonTolerance = 3.0;  // pixels
    int minCellSide = 10;           // pixels, both sides of a cell's box
    double minPolygonFill = 0.8;    // polygon area / box area; 0 accepts any shape
    bool outlineByShare = true;     // a box covering more than outlineShare of the table is its
    double outlineShare = 0.9;      // outline too (otherwise only a box of the table's exact size)
    int windowGrowth = 5;           // pixels the box grows by before its crossings are counted
    WindowClip clip = WindowClip::ShortOfEdge;
    int minJointContours = 4;   // crossings (joint contours) a cell's window must hold
    bool reportWindow = false;  // the cell is the grown window instead of the box
    int lineThickness = 2;      // pixels, outline and cell borders on the canvas
};

// Traces the contours (outer borders and holes) of lines, the line drawing of one table that
// lies at region in canvas coordinates (lines has region's size). joints is the image the
// crossings are counted on; jointOrigin is where region's top-left corner lies in it. The table
// outline and the accepted cells are drawn into canvas (value 255); the cells are appended to
// cells, in canvas coordinates (or joint coordinates for a reported window).
void TraceTableCells(const cv::Mat& lines, const cv::Rect& region, cv::Mat& canvas, const cv::Mat& joints,
                     const cv::Point& jointOrigin, const CellTraceRules& rules, std::vector<cv::Rect>& cells);

}  // namespace algorithm
