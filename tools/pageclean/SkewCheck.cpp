/*
 * Estimates a page's skew by projecting sampled text-line letter pixels along trial angles and
 * taking the angle whose projection is sharpest, and judges whether that estimate backs a measured
 * angle. ProjectionSkew samples the pixels from the label image within a column range, scans
 * coarsely, then finely around the coarse best. JudgeTurn returns an empty string when the page
 * should be turned and a reason otherwise.
 */
#include "SkewCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace pageclean {
namespace {

constexpr int kMostSamples = 120000;  // ink pixels projected at most
constexpr int kFewestSamples = 500;   // fewer: no estimate
constexpr double kCoarseStepDegrees = 0.1;
constexpr double kFineStepDegrees = 0.01;
constexpr double kSmallestTurnDegrees = 0.1;  // both estimates must reach this to turn a page
constexpr double kAgreementDegrees = 0.15;    // and differ by at most this
constexpr double kAgreementShare = 0.1;       // or this share of the measured angle, if larger

// Bins each point by its offset from a line of the trial slope and scores the sum of squared bin
// counts, largest when text rows fall into the fewest bins; rows descending to the right collapse
// at a positive angle. offset covers the largest shift at limitDegrees: 36 bins for 2000 columns
// at 1 degree.
double Sharpness(const std::vector<cv::Point>& points, double degrees, int rows, int cols,
                 double limitDegrees, std::vector<int>& bins) {
    const double slope = std::tan(degrees * CV_PI / 180.0);
    const int offset = static_cast<int>(std::ceil(cols * std::tan(limitDegrees * CV_PI / 180.0))) + 1;
    bins.assign(static_cast<size_t>(rows + 2 * offset + 2), 0);
    for (const cv::Point& p : points) {
        const int bin = static_cast<int>(std::lround(p.y - p.x * slope)) + offset;
        if (bin >= 0 && bin < static_cast<int>(bins.size())) ++bins[static_cast<size_t>(bin)];
    }
    double sum = 0;
    for (int n : bins) sum += static_cast<double>(n) * n;
    return sum;
}

}  // namespace

std::optional<double> ProjectionSkew(const ProtectionMap& map, const cv::Range& columns,
                                     double limitDegrees) {
    if (map.Empty()) return std::nullopt;
    const cv::Mat& labels = map.Labels();
    const auto& pieces = map.Pieces();
    const int start = std::max(0, columns.start);
    const int end = std::min(labels.cols, columns.end);
    if (end <= start) return std::nullopt;
    std::vector<uchar> letter(pieces.size(), 0);
    long total = 0;
    for (size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i].role == InkRole::LineLetter) {
            letter[i] = 1;
            total += pieces[i].area;
        }
    // Every n-th letter pixel in reading order: a sample on a regular grid would put every row
    // of samples on a multiple of the grid step, which the straight projection rewards.
    const long every = std::max(1L, total / kMostSamples);
    long seen = 0;
    std::vector<cv::Point> points;
    for (int y = 0; y < labels.rows; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = start; x < end; ++x)
            if (letter[static_cast<size_t>(row[x])] && seen++ % every == 0) points.emplace_back(x - start, y);
    }
    if (static_cast<int>(points.size()) < kFewestSamples) return std::nullopt;
    std::vector<int> bins;
    const int cols = end - start;
    double best = 0, bestScore = -1;
    for (double a = -limitDegrees; a <= limitDegrees + 1e-9; a += kCoarseStepDegrees) {
        const double score = Sharpness(points, a, labels.rows, cols, limitDegrees, bins);
        if (score > bestScore) bestScore = score, best = a;
    }
    const double centre = best;
    // bestScore carries over, so a fine angle replaces the coarse one only when strictly sharper;
    // the offset is widened since this scan may go one coarse step past the limit.
    for (double a = centre - kCoarseStepDegrees; a <= centre + kCoarseStepDegrees + 1e-9;
         a += kFineStepDegrees) {
        const double score = Sharpness(points, a, labels.rows, cols, limitDegrees + kCoarseStepDegrees, bins);
        if (score > bestScore) bestScore = score, best = a;
    }
    return best;
}

std::string JudgeTurn(double measured, const std::optional<double>& check) {
    char text[160];
    if (!check) return "no second estimate of the skew (too little text): not turned";
    if (std::fabs(*check) < kSmallestTurnDegrees || std::fabs(measured) < kSmallestTurnDegrees) {
        std::snprintf(text, sizeof text, "straight by the second estimate (%+.2f deg): not turned", *check);
        return text;
    }
    // For measured 3.0 the tolerance is 0.3, so a check of 2.8 agrees; for measured 1.0 it is 0.15
    // and 0.8 does not. Opposite signs always fail here.
    const double tolerance = std::max(kAgreementDegrees, kAgreementShare * std::fabs(measured));
    if (std::fabs(*check - measured) > tolerance) {
        std::snprintf(text, sizeof text, "second estimate %+.2f deg disagrees: not turned", *check);
        return text;
    }
    return {};
}

}  // namespace pageclean
