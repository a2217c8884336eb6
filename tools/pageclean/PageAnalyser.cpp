/*
 * Runs detectors on one page: RunDetector calls one, times it and turns any exception into a false
 * answer with its message; AnalysePage applies it to the catalogue in order, filtered by name.
 */
#include "PageAnalyser.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace pageclean {

DetectorResult RunDetector(const PageDetector& detector, const cv::Mat& page) {
    DetectorResult result;
    result.name = detector.Name();
    result.shape = detector.Shape();
    const auto start = std::chrono::steady_clock::now();
    try {
        result.found = detector.Run(page, result);
    } catch (const std::exception& e) {
        result.found = false;
        result.error = e.what();
    } catch (...) {
        result.found = false;
        result.error = "unknown error";
    }
    // A detector may fill some findings and then return false or throw; clearing them means
    // findings only ever come with found set, while error is kept.
    if (!result.found) {
        // A false answer reports nothing, whatever was filled before it.
        result.angle.reset();
        result.rects.clear();
        result.subRects.clear();
        result.circles.clear();
        result.lines.clear();
        result.points.clear();
        result.values.clear();
    }
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::vector<DetectorResult> AnalysePage(const cv::Mat& page, const std::vector<std::string>& names) {
    std::vector<DetectorResult> results;
    for (const auto& detector : AllDetectors()) {
        // Names matching no detector are ignored, and a name given twice runs once, since the loop
        // walks the catalogue.
        if (!names.empty() && std::find(names.begin(), names.end(), detector->Name()) == names.end())
            continue;
        results.push_back(RunDetector(*detector, page));
    }
    return results;
}

}  // namespace pageclean
