#pragma once

// The measurements and rules of the speckle search, shared by the search and by its tests, which
// hold the search's fast route (components from runs, edges only where a rule can use them)
// equal to the plain one (labels of every pixel, edges of the whole page).
//
// Every threshold is in pixels of the reference page (algorithm::kReferenceLongSide on the long
// side).

#include <opencv2/core.hpp>

namespace algorithm {

// Groups with more pixels than this are text blocks and are not judged.
constexpr int kMaxSpeckleGroupArea = 50000;

// The working images of one page at the reference size.
struct SpecklePlanes {
    cv::Mat blurred;  // grey, blurred
    cv::Mat dark;     // 255 where blurred is at or below the paper threshold
};

// Grey copy of an 8-bit grey or BGR page at the reference size (factor = 3508 / long side),
// blurred, and its dark mask for the paper threshold.
SpecklePlanes MakeSpecklePlanes(const cv::Mat& image, float factor, double lightThreshold);

// Canny edges of the blurred plane, as the edge rules count them.
cv::Mat SpeckleEdges(const cv::Mat& blurred);

// The two sets the hysteresis of SpeckleEdges joins: every thinned pixel above the low threshold
// (candidates) and every thinned pixel above the high one (strong). Canny with both thresholds
// at one level keeps exactly the thinned pixels above it.
cv::Mat SpeckleEdgeCandidates(const cv::Mat& blurred);
cv::Mat SpeckleStrongEdges(const cv::Mat& blurred);

// Measurements of one group inside its bounding box.
struct GroupMeasures {
    cv::Rect box;
    int area = 0;       // group pixels (A)
    int edgeCount = 0;  // edge pixels in the box (E); set apart, see NeedsEdgeCount
    int darkCount = 0;  // dark pixels in the box (D)
    int rowMax = 0;     // extremes of the per-row dark counts
    int rowMin = 0;
    int colMax = 0;  // extremes of the per-column dark counts
    int colMin = 0;
    int denseRows = 0;  // rows with more than one dark pixel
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

// Dark-pixel measurements of the group with this box and area; edgeCount stays 0.
GroupMeasures MeasureGroup(const cv::Mat& dark, const cv::Rect& box, int area);

// Edge pixels of edges inside box.
int CountEdges(const cv::Mat& edges, const cv::Rect& box);

// Whether a rule that reads the edge count can hold for the group: the conditions of the
// solid-blot and faint-smudge rules that do not read it. When false, both rules fail whatever
// the edge count is, so the page's edges need not be found for this group.
bool NeedsEdgeCount(const GroupMeasures& m);

// The four rule groups.
bool IsSolidBlot(const GroupMeasures& m);
bool IsSparseLineMark(const GroupMeasures& m);
bool IsIsolatedDot(const SpecklePlanes& planes, const GroupMeasures& m);
bool IsFaintSmudge(const SpecklePlanes& planes, const GroupMeasures& m);

// A rectangle of the reference-size page in input coordinates: every field divided by the
// factor in single precision and truncated toward zero.
cv::Rect SpeckleToInputCoordinates(const cv::Rect& rect, float factor);

}  // namespace algorithm
