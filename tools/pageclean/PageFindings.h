#pragma once

// What the detectors found on one page, in input-pixel coordinates of that page.

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pageclean {

// What a detector reports, which names its list in the JSON record even when the list is empty.
enum class FindingShape { Angle, Regions, Circles, Line, Corners, Values };

// A finding that clean left on the page, and why.
struct KeptFinding {
    cv::Rect region;
    std::string reason;
};

// One detector's answer on one page.
struct DetectorResult {
    FindingShape shape = FindingShape::Regions;
    std::string name;    // stable key of the detector ("skew", "borders", ...)
    bool found = false;  // the algorithm answered true
    std::string error;   // non-empty when the algorithm raised an error
    double milliseconds = 0.0;

    std::optional<double> angle;                              // degrees (skew)
    std::vector<cv::Rect> rects;                              // regions (borders, marks, specks, tables, ...)
    std::vector<cv::Rect> subRects;                           // secondary regions (table cells)
    std::vector<cv::Vec3f> circles;                           // centre x, centre y, radius (punch holes)
    std::vector<cv::Vec4i> lines;                             // x1, y1, x2, y2 (cut line)
    std::vector<cv::Point2f> points;                          // ordered corners (page outline)
    std::vector<std::pair<std::string, std::string>> values;  // further scalar findings, as text

    // What clean made of the findings (guarded is false for analyse): the regions it erased
    // (content inside them spared) and the findings it kept, each with its reason.
    bool guarded = false;
    std::vector<cv::Rect> erased;
    std::vector<KeptFinding> kept;

    // Number of things found, for summaries and legends.
    size_t Count() const {
        if (!found) return 0;
        if (angle) return 1;
        return rects.size() + circles.size() + lines.size() + (points.empty() ? 0 : 1) +
               (rects.empty() && circles.empty() && lines.empty() && points.empty() ? values.size() : 0);
    }
};

// One page of an input file (multi-page TIFF files have several).
struct PageRecord {
    std::string input;       // path of the input file as given
    size_t item = 0;         // 1-based place of the input file in the whole input list (shards join by it)
    int pageIndex = 0;       // 0-based page within the file
    int pageCount = 1;       // pages in the file
    std::string outputStem;  // name under which outputs are written (without extension)
    int rows = 0;
    int cols = 0;
    int channels = 0;
    std::vector<std::string> notes;         // conversions applied on reading
    std::vector<DetectorResult> detectors;  // in detector order
    std::vector<std::string> outputs;       // files written (clean, annotate)
    std::string error;                      // non-empty: the page failed
    std::string skipped;                    // non-empty: why the page was left alone (outputs exist, ...)
    double milliseconds = 0.0;              // whole page, reading to writing
    double peakMegabytes = 0.0;             // peak resident memory when the page was done (PeakMemory.h)

    // clean: why a person should look at the cleaned page (empty: no need), the share of the
    // content's ink that was erased (negative when not measured) and the time the content guard took.
    std::vector<std::string> review;
    double erasedContentShare = -1.0;
    double guardMilliseconds = 0.0;
    bool NeedsReview() const { return !review.empty(); }

    bool Failed() const { return !error.empty(); }
    const DetectorResult* Find(const std::string& name) const {
        for (const auto& d : detectors)
            if (d.name == name) return &d;
        return nullptr;
    }
};

}  // namespace pageclean
