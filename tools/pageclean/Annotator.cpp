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

cv::Point Scaled(double x, double y, double f) {
    return {static_cast<int>(std::lround(x * f)), static_cast<int>(std::lround(y * f))};
}

cv::Rect Scaled(const cv::Rect& r, double f) {
    const cv::Point a = Scaled(r.x, r.y, f);
    const cv::Point b = Scaled(r.x + r.width, r.y + r.height, f);
    return {a, cv::Point(std::max(b.x, a.x + 1), std::max(b.y, a.y + 1))};
}

std::string LegendLine(const PageDetector& detector, const DetectorResult& result) {
    char text[160];
    if (!result.error.empty()) {
        std::snprintf(text, sizeof text, "%s: error", detector.Label().c_str());
    } else if (!result.found) {
        std::snprintf(text, sizeof text, "%s: none", detector.Label().c_str());
    } else if (detector.Shape() == FindingShape::Values) {
        std::string values;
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
    for (const auto& r : result.subRects)
        cv::rectangle(canvas, Scaled(r, f), colour * 0.6 + cv::Scalar::all(100), 1);
    for (const auto& r : result.rects) cv::rectangle(canvas, Scaled(r, f), colour, thick);
    for (const auto& c : result.circles) {
        const int radius = std::max(2, static_cast<int>(std::lround(c[2] * f)));
        cv::circle(canvas, Scaled(c[0], c[1], f), radius, colour, thick, cv::LINE_AA);
    }
    for (const auto& l : result.lines)
        cv::line(canvas, Scaled(l[0], l[1], f), Scaled(l[2], l[3], f), colour, thick + 1, cv::LINE_AA);
    if (result.points.size() > 1) {
        std::vector<cv::Point> polygon;
        for (const auto& p : result.points) polygon.push_back(Scaled(p.x, p.y, f));
        cv::polylines(canvas, polygon, true, colour, thick, cv::LINE_AA);
        for (const auto& p : polygon) cv::circle(canvas, p, thick * 3, colour, cv::FILLED, cv::LINE_AA);
    }
}

// The legend goes in a panel beside the page, so it never hides a finding.
cv::Mat WithLegend(const cv::Mat& canvas, const PageRecord& record) {
    std::vector<std::pair<std::string, cv::Scalar>> lines;
    for (const auto& result : record.detectors) {
        const PageDetector* detector = FindDetector(result.name);
        if (detector) lines.emplace_back(LegendLine(*detector, result), detector->Colour());
    }
    if (lines.empty()) return canvas;
    const double fontScale = std::clamp(std::max(canvas.cols, canvas.rows) / 1600.0, 0.4, 1.0) * 0.7;
    const int font = cv::FONT_HERSHEY_SIMPLEX;
    int baseline = 0;
    const cv::Size probe = cv::getTextSize("Ag", font, fontScale, 1, &baseline);
    const int lineHeight = probe.height + baseline + 8;
    const int swatch = lineHeight - 8;
    int width = 0;
    for (const auto& line : lines)
        width = std::max(width, cv::getTextSize(line.first, font, fontScale, 1, &baseline).width);
    const int panelWidth = width + swatch + 36;
    cv::Mat out(std::max(canvas.rows, lineHeight * static_cast<int>(lines.size()) + 24),
                canvas.cols + panelWidth, CV_8UC3, cv::Scalar::all(255));
    canvas.copyTo(out(cv::Rect(0, 0, canvas.cols, canvas.rows)));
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

cv::Mat Reduce(const cv::Mat& image, int longSide) {
    if (image.empty()) return {};
    const int side = std::max(image.rows, image.cols);
    if (side <= longSide) return image.clone();
    const double f = static_cast<double>(longSide) / side;
    cv::Mat reduced;
    cv::resize(image, reduced, cv::Size(), f, f, cv::INTER_AREA);
    return reduced;
}

cv::Mat Annotate(const cv::Mat& page, const PageRecord& record, int longSide) {
    if (page.empty()) return {};
    cv::Mat canvas = Reduce(page, longSide);
    if (canvas.channels() == 1) cv::cvtColor(canvas, canvas, cv::COLOR_GRAY2BGR);
    canvas = canvas * kPageFade + cv::Scalar::all(255 * (1.0 - kPageFade));
    const double f = static_cast<double>(canvas.cols) / page.cols;
    const int thick = std::max(2, static_cast<int>(std::lround(canvas.cols / 600.0)));
    for (const auto& result : record.detectors) {
        const PageDetector* detector = FindDetector(result.name);
        if (detector && result.found) DrawResult(canvas, result, detector->Colour(), f, thick);
    }
    return WithLegend(canvas, record);
}

}  // namespace pageclean
