#include "PageCleaner.h"

#include <Algorithm.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "PageAnalyser.h"
#include "RedRegions.h"

namespace pageclean {
namespace {

// Holes are filled a little beyond their measured radius: the scanner's shadow rings them.
constexpr float kHoleFillMarginPx = 3.0f;
// A vertical cut is taken as the gutter of a double-page scan only on a landscape page and only
// when it leaves each half at least this share of the width.
constexpr double kSmallestHalfShare = 0.2;

const DetectorResult& Run(const std::string& name, const cv::Mat& page, PageRecord& record) {
    record.detectors.push_back(RunDetector(*FindDetector(name), page));
    return record.detectors.back();
}

void Fill(cv::Mat& page, const std::vector<cv::Rect>& regions, const cv::Scalar& colour) {
    const cv::Rect whole(0, 0, page.cols, page.rows);
    for (const auto& r : regions) {
        const cv::Rect inside = r & whole;
        if (!inside.empty()) page(inside).setTo(colour);
    }
}

// Column of a vertical gutter, or -1 when the cut is not one.
int GutterColumn(const DetectorResult& cut, const cv::Mat& page) {
    if (!cut.found || cut.lines.empty() || page.cols <= page.rows) return -1;
    bool vertical = false;
    for (const auto& v : cut.values)
        if (v.first == "vertical") vertical = v.second == "true";
    if (!vertical) return -1;
    const cv::Vec4i& l = cut.lines.front();
    const int x = static_cast<int>(std::lround((l[0] + l[2]) / 2.0));
    if (x < page.cols * kSmallestHalfShare || x > page.cols * (1.0 - kSmallestHalfShare)) return -1;
    return x;
}

cv::Mat Straighten(const cv::Mat& part, PageRecord& record, const std::string& suffix) {
    DetectorResult skew = RunDetector(*FindDetector("skew"), part);
    if (!suffix.empty()) skew.name = "skew";  // the halves are measured one by one
    const bool turn = skew.found && skew.angle && std::fabs(*skew.angle) >= kSmallestSkewDegrees;
    if (!suffix.empty()) {
        char note[96];
        std::snprintf(note, sizeof note, "skew of %s half %+.2f deg", suffix.c_str() + 1,
                      skew.angle.value_or(0.0));
        record.notes.push_back(note);
    }
    if (suffix.empty()) record.detectors.push_back(skew);
    if (!turn) return part;
    cv::Mat straight = CImageAlgorithmCommon::RotateImage(part, static_cast<float>(*skew.angle), false);
    return straight.empty() ? part : straight;
}

// Erases every red stamp into edited (the eraser keeps an output of the page's size and adds to
// it) and records the stamps it found.
void EraseStamps(const cv::Mat& page, cv::Mat& edited, PageRecord& record) {
    DetectorResult stamps;
    stamps.name = "stamps";
    stamps.found = true;
    const auto start = std::chrono::steady_clock::now();
    if (page.channels() == 3) {
        cv::Mat image = page.clone();
        for (cv::Rect region : FindRedRegions(page)) {
            CImageAlgorithmRemoveStamp eraser;
            if (eraser.Excute(image, region, edited)) stamps.rects.push_back(region);
        }
    }
    stamps.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    record.detectors.push_back(stamps);
}

}  // namespace

cv::Scalar PaperColour(const cv::Mat& page) {
    cv::Scalar colour = cv::Scalar::all(255);
    if (page.empty()) return colour;
    std::vector<cv::Mat> channels;
    cv::split(page, channels);
    for (size_t c = 0; c < channels.size() && c < 4; ++c) {
        int histogram[256] = {};
        for (int y = 0; y < channels[c].rows; ++y) {
            const uchar* row = channels[c].ptr<uchar>(y);
            for (int x = 0; x < channels[c].cols; ++x) ++histogram[row[x]];
        }
        int best = 255;
        for (int level = 255; level >= 0; --level)
            if (histogram[level] > histogram[best]) best = level;
        colour[static_cast<int>(c)] = best;
    }
    return colour;
}

std::vector<CleanedPart> CleanPage(const cv::Mat& page, const CleanOptions& options, PageRecord& record) {
    cv::Mat edited = page.clone();
    const cv::Scalar white = cv::Scalar::all(255);
    if (options.stamps) EraseStamps(page, edited, record);
    if (options.borders) Fill(edited, Run("borders", page, record).rects, white);
    if (options.marks) Fill(edited, Run("marks", page, record).rects, white);
    if (options.specks) Fill(edited, Run("specks", page, record).rects, white);
    if (options.noise) Fill(edited, Run("noise", page, record).rects, white);
    if (options.holes) {
        const DetectorResult& holes = Run("holes", page, record);
        if (!holes.circles.empty()) {
            const cv::Scalar paper = PaperColour(page);
            for (const auto& c : holes.circles)
                cv::circle(edited, cv::Point(cvRound(c[0]), cvRound(c[1])), cvRound(c[2] + kHoleFillMarginPx),
                           paper, cv::FILLED);
        }
    }

    std::vector<CleanedPart> parts;
    const int gutter = options.split ? GutterColumn(Run("cutline", edited, record), edited) : -1;
    if (gutter > 0) {
        parts.push_back({edited(cv::Rect(0, 0, gutter, edited.rows)).clone(), "-left"});
        parts.push_back({edited(cv::Rect(gutter, 0, edited.cols - gutter, edited.rows)).clone(), "-right"});
    } else {
        if (options.split) record.notes.push_back("no gutter of a double-page scan found; page kept whole");
        parts.push_back({edited, ""});
    }
    if (options.deskew)
        for (auto& part : parts) part.image = Straighten(part.image, record, part.suffix);
    return parts;
}

}  // namespace pageclean
