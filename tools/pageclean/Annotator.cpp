/*
 * Draws detector findings onto a reduced, faded copy of a page and adds a legend panel beside it.
 * It also builds a magenta overlay of erased pixels and a strip of pictures side by side. Annotate
 * reduces the page with Reduce and fades it. It then works out the scale factor f from source to
 * picture and passes each found result to DrawResult in its detector's colour. Last, WithLegend
 * widens the picture with one legend line per detector that FindDetector knows. Guarded results,
 * which record what clean did, are drawn as solid erased boxes and dashed kept boxes. Other
 * results are drawn as rectangles, circles, lines and polygons.
 */
#include "Annotator.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "PageDetector.h"

namespace pageclean {
namespace {

// The page is faded towards white so that the drawn findings stand out.
constexpr double kPageFade = 0.55;
// Findings clean kept are drawn dashed: dash and gap lengths in pixels of the picture.
constexpr int kDashPx = 6;
constexpr int kDashGapPx = 4;

// Maps source coordinates into the reduced picture, rounding to the nearest pixel; for example x =
// 1001 at f = 0.4 gives 400.4, which becomes 400.
cv::Point Scaled(double x, double y, double f) {
    return {static_cast<int>(std::lround(x * f)), static_cast<int>(std::lround(y * f))};
}

// Scales a rectangle by its two corners and keeps it at least one pixel wide and tall. For example
// x = 10, width 2 at f = 0.2 gives corners 2 and 2, so the right edge is pushed to 3 and a tiny
// finding still shows.
cv::Rect Scaled(const cv::Rect& r, double f) {
    const cv::Point a = Scaled(r.x, r.y, f);
    const cv::Point b = Scaled(r.x + r.width, r.y + r.height, f);
    return {a, cv::Point(std::max(b.x, a.x + 1), std::max(b.y, a.y + 1))};
}

// Walks the segment in periods of kDashPx + kDashGapPx (10 px), drawing a dash from d to
// min(length, d + 6). The last dash is clipped at b, and dash ends are truncated toward a.
void DashedLine(cv::Mat& canvas, cv::Point a, cv::Point b, const cv::Scalar& colour, int thick) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A segment shorter than one pixel draws nothing, which also avoids dividing by a zero length
    // below.
    if (length < 1.0) return;
    for (double d = 0; d < length; d += kDashPx + kDashGapPx) {
        const double e = std::min(length, d + kDashPx);
        const cv::Point p(a.x + static_cast<int>((b.x - a.x) * d / length),
                          a.y + static_cast<int>((b.y - a.y) * d / length));
        const cv::Point q(a.x + static_cast<int>((b.x - a.x) * e / length),
                          a.y + static_cast<int>((b.y - a.y) * e / length));
        cv::line(canvas, p, q, colour, thick, cv::LINE_AA);
    }
}

// A kept finding: a dashed box in the detector's colour, darkened, with a cross in its corner.
void DrawKept(cv::Mat& canvas, const cv::Rect& r, const cv::Scalar& colour, int thick) {
    // Each channel is scaled by 0.6, so kept boxes differ from the solid erased boxes drawn in the
    // same colour.
    const cv::Scalar dark = colour * 0.6;
    const cv::Point tl = r.tl(), br = r.br();
    const cv::Point tr(br.x, tl.y), bl(tl.x, br.y);
    DashedLine(canvas, tl, tr, dark, thick);
    DashedLine(canvas, tr, br, dark, thick);
    DashedLine(canvas, br, bl, dark, thick);
    DashedLine(canvas, bl, tl, dark, thick);
    // The cross is centred on the top-left corner, with arms of twice the thickness and at least 3
    // px.
    const int arm = std::max(3, thick * 2);
    cv::line(canvas, tl + cv::Point(-arm, -arm), tl + cv::Point(arm, arm), dark, thick, cv::LINE_AA);
    cv::line(canvas, tl + cv::Point(-arm, arm), tl + cv::Point(arm, -arm), dark, thick, cv::LINE_AA);
}

// The first matching branch wins, so the order matters. A guarded result with no error, something
// found, no angle and a shape other than Corners reports erased and kept counts. A guarded result
// with an angle reports "turned" only when nothing was kept. snprintf cuts text longer than 159
// characters.
std::string LegendLine(const PageDetector& detector, const DetectorResult& result) {
    char text[160];
    if (result.guarded && result.error.empty() && result.found && !result.angle &&
        detector.Shape() != FindingShape::Corners) {
        std::snprintf(text, sizeof text, "%s: %zu erased, %zu kept (dashed)", detector.Label().c_str(),
                      result.erased.size(), result.kept.size());
    } else if (result.guarded && result.angle) {
        std::snprintf(text, sizeof text, "%s: %+.2f deg, %s", detector.Label().c_str(), *result.angle,
                      result.kept.empty() ? "turned" : "not turned");
    } else if (!result.error.empty()) {
        std::snprintf(text, sizeof text, "%s: error", detector.Label().c_str());
    } else if (!result.found) {
        std::snprintf(text, sizeof text, "%s: none", detector.Label().c_str());
    } else if (detector.Shape() == FindingShape::Values) {
        std::string values;
        // Joins the value pairs as "name value", separated by ", ".
        for (const auto& v : result.values) values += (values.empty() ? "" : ", ") + v.first + " " + v.second;
        std::snprintf(text, sizeof text, "%s: %s", detector.Label().c_str(), values.c_str());
    } else if (result.angle) {
        std::snprintf(text, sizeof text, "%s: %+.2f deg", detector.Label().c_str(), *result.angle);
    } else {
        std::snprintf(text, sizeof text, "%s: %zu", detector.Label().c_str(), result.Count());
    }
    return text;
}

void DrawResult(cv::Mat& canvas, const DetectorResult& result, const cv::Scalar& colour, double f,
                int thick) {
    // Uses the same test as the first legend case, without the error and found checks, because
    // Annotate only calls this for found results.
    if (result.guarded && !result.angle && result.shape != FindingShape::Corners) {
        // What clean did: erased findings solid, kept ones dashed.
        for (const auto& r : result.erased) cv::rectangle(canvas, Scaled(r, f), colour, thick);
        for (const auto& k : result.kept)
            DrawKept(canvas, Scaled(k.region, f), colour, std::max(1, thick - 1));
        return;
    }
    for (const auto& r : result.subRects)
        cv::rectangle(canvas, Scaled(r, f), colour * 0.6 + cv::Scalar::all(100), 1);
    for (const auto& r : result.rects) cv::rectangle(canvas, Scaled(r, f), colour, thick);
    for (const auto& c : result.circles) {
        // The radius is scaled like the coordinates but never drops below 2 px, so small circles
        // stay visible.
        const int radius = std::max(2, static_cast<int>(std::lround(c[2] * f)));
        cv::circle(canvas, Scaled(c[0], c[1], f), radius, colour, thick, cv::LINE_AA);
    }
    for (const auto& l : result.lines)
        cv::line(canvas, Scaled(l[0], l[1], f), Scaled(l[2], l[3], f), colour, thick + 1, cv::LINE_AA);
    // Two or more points make a closed polygon, with a filled dot of radius 3 × thick at each
    // vertex.
    if (result.points.size() > 1) {
        std::vector<cv::Point> polygon;
        for (const auto& p : result.points) polygon.push_back(Scaled(p.x, p.y, f));
        cv::polylines(canvas, polygon, true, colour, thick, cv::LINE_AA);
        for (const auto& p : polygon) cv::circle(canvas, p, thick * 3, colour, cv::FILLED, cv::LINE_AA);
    }
}

// The legend goes in a panel beside the page, so it never hides a finding.
cv::Mat WithLegend(const cv::Mat& canvas, const PageRecord& record) {
    // Only detectors that FindDetector knows get a line. When there are none, the canvas is
    // returned with no panel.
    std::vector<std::pair<std::string, cv::Scalar>> lines;
    for (const auto& result : record.detectors) {
        const PageDetector* detector = FindDetector(result.name);
        if (detector) lines.emplace_back(LegendLine(*detector, result), detector->Colour());
    }
    if (lines.empty()) return canvas;
    // The font follows the picture's long side. It is long side / 1600, clamped to [0.4, 1], then
    // times 0.7. So 1600 px gives 0.7, 800 px gives 0.35 and 400 px is clamped to 0.28.
    const double fontScale = std::clamp(std::max(canvas.cols, canvas.rows) / 1600.0, 0.4, 1.0) * 0.7;
    const int font = cv::FONT_HERSHEY_SIMPLEX;
    int baseline = 0;
    // "Ag" measures both ascender and descender. Each line is the text height plus baseline plus 8
    // px, and the square swatch is 8 px less than that.
    const cv::Size probe = cv::getTextSize("Ag", font, fontScale, 1, &baseline);
    const int lineHeight = probe.height + baseline + 8;
    const int swatch = lineHeight - 8;
    int width = 0;
    for (const auto& line : lines)
        width = std::max(width, cv::getTextSize(line.first, font, fontScale, 1, &baseline).width);
    // The 36 px are the margins: 12 px before the swatch, 10 px between swatch and text, and the
    // rest after the text.
    const int panelWidth = width + swatch + 36;
    // The output is as tall as the page, or taller when the legend needs more room. It starts
    // white, so any area below the page stays white.
    cv::Mat out(std::max(canvas.rows, lineHeight * static_cast<int>(lines.size()) + 24),
                canvas.cols + panelWidth, CV_8UC3, cv::Scalar::all(255));
    canvas.copyTo(out(cv::Rect(0, 0, canvas.cols, canvas.rows)));
    // A grey vertical rule separates the page from the panel.
    cv::line(out, cv::Point(canvas.cols, 0), cv::Point(canvas.cols, out.rows - 1), cv::Scalar::all(160), 1);
    int y = 12;
    const int x = canvas.cols + 12;
    for (const auto& line : lines) {
        cv::rectangle(out, cv::Rect(x, y + 4, swatch, swatch), line.second, cv::FILLED);
        cv::putText(out, line.first, cv::Point(x + swatch + 10, y + probe.height + 4), font, fontScale,
                    cv::Scalar::all(20), 1, cv::LINE_AA);
        y += lineHeight;
    }
    return out;
}

}  // namespace

// Never enlarges: a page whose long side already fits is returned as a clone, so the caller can
// draw on it. For example, 3200×2400 at longSide 1600 gives f = 0.5 and a 1600×1200 result.
cv::Mat Reduce(const cv::Mat& image, int longSide) {
    if (image.empty()) return {};
    const int side = std::max(image.rows, image.cols);
    if (side <= longSide) return image.clone();
    const double f = static_cast<double>(longSide) / side;
    cv::Mat reduced;
    cv::resize(image, reduced, cv::Size(), f, f, cv::INTER_AREA);
    return reduced;
}

// Returns an empty Mat for an empty page. Grey pages are turned into BGR so that findings can be
// drawn in colour.
cv::Mat Annotate(const cv::Mat& page, const PageRecord& record, int longSide) {
    if (page.empty()) return {};
    cv::Mat canvas = Reduce(page, longSide);
    if (canvas.channels() == 1) cv::cvtColor(canvas, canvas, cv::COLOR_GRAY2BGR);
    // Each channel v becomes 0.55·v + 114.75, so black turns mid-grey and white stays 255.
    canvas = canvas * kPageFade + cv::Scalar::all(255 * (1.0 - kPageFade));
    // f comes from the widths and is used for both axes. For example, a 4000 px wide page reduced
    // to 1600 px gives f = 0.4.
    const double f = static_cast<double>(canvas.cols) / page.cols;
    // Line thickness grows with the picture: cols / 600, rounded, and at least 2. For example,
    // 1600 columns gives 2.67, which becomes 3.
    const int thick = std::max(2, static_cast<int>(std::lround(canvas.cols / 600.0)));
    for (const auto& result : record.detectors) {
        const PageDetector* detector = FindDetector(result.name);
        if (detector && result.found) DrawResult(canvas, result, detector->Colour(), f, thick);
    }
    return WithLegend(canvas, record);
}

cv::Mat ErasedOverlay(const cv::Mat& page, const cv::Mat& erased, int longSide) {
    // Besides an empty page or a mask of another size, a mask that is not 8-bit single-channel
    // also gives an empty result.
    if (page.empty() || erased.size() != page.size() || erased.type() != CV_8UC1) return {};
    // A one-channel page is used as it is; three- and four-channel pages are turned grey first.
    cv::Mat grey = page;
    if (page.channels() == 3) cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    if (page.channels() == 4) cv::cvtColor(page, grey, cv::COLOR_BGRA2GRAY);
    cv::Mat canvas;
    cv::cvtColor(Reduce(grey, longSide), canvas, cv::COLOR_GRAY2BGR);
    canvas = canvas * kPageFade + cv::Scalar::all(255 * (1.0 - kPageFade));
    // Any erased pixel under a reduced pixel marks it, so single specks stay visible.
    cv::Mat marks;
    // marks holds the area average of the mask at the canvas size. A reduced pixel turns magenta
    // when that average is above zero.
    cv::resize(erased, marks, canvas.size(), 0, 0, cv::INTER_AREA);
    canvas.setTo(cv::Scalar(200, 0, 220), marks > 0);
    return canvas;
}

// The first non-empty picture fixes the height. Each picture is scaled to that height with its
// aspect ratio kept; for example 500×800 (rows×cols) beside a first picture of 1000 rows becomes
// 1000×1600.
cv::Mat SideBySide(const std::vector<cv::Mat>& pictures, int longSide) {
    std::vector<cv::Mat> row;
    int height = 0;
    for (const auto& p : pictures) {
        if (p.empty()) continue;
        cv::Mat colour = p;
        if (p.channels() == 1) cv::cvtColor(p, colour, cv::COLOR_GRAY2BGR);
        if (p.channels() == 4) cv::cvtColor(p, colour, cv::COLOR_BGRA2BGR);
        if (height == 0) height = colour.rows;
        cv::Mat scaled;
        cv::resize(colour, scaled, cv::Size(std::max(1, colour.cols * height / colour.rows), height), 0, 0,
                   cv::INTER_AREA);
        if (!row.empty())
            row.push_back(cv::Mat(height, std::max(2, height / 100), CV_8UC3, cv::Scalar::all(160)));
        row.push_back(scaled);
    }
    if (row.empty()) return {};
    cv::Mat joined;
    cv::hconcat(row, joined);
    // The strip is reduced only after joining, so all pictures shrink by the same factor.
    return Reduce(joined, longSide);
}

}  // namespace pageclean
