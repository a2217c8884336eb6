/*
 * Estimates the colour of the paper around a region and paints with it. The colour is the
 * per-channel median over a sampled ring just outside the region, skipping ink pixels. Masked
 * pixels of a region, or the corners a rotation left empty, are set to that colour. Painted pixels
 * can also be marked in a separate erased mask. The grey level of such a colour is computed with
 * the BT.601 weights in blue-green-red order.
 */
#include "PaperFill.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace pageclean {
namespace {

constexpr int kNarrowestRingPx = 6;  // ring around a region, at least this wide
constexpr int kWidestRingPx = 48;    // and at most this wide
constexpr int kMostSamples = 6000;   // samples of the ring read at most
constexpr int kFewestSamples = 16;   // fewer paper samples: the fallback colour

}  // namespace

cv::Scalar LocalPaperColour(const cv::Mat& page, const cv::Mat& ink, const cv::Rect& region,
                            const cv::Scalar& fallback) {
    if (page.empty() || region.empty()) return fallback;
    // The ring is half the longer side, clamped to 6..48. A 20×10 region gets 10, a 4×4 region
    // gets 6, and a 200×50 region gets 48.
    const int ring = std::clamp(std::max(region.width, region.height) / 2, kNarrowestRingPx, kWidestRingPx);
    const cv::Rect whole(0, 0, page.cols, page.rows);
    const cv::Rect outer =
        cv::Rect(region.x - ring, region.y - ring, region.width + 2 * ring, region.height + 2 * ring) & whole;
    if (outer.empty()) return fallback;
    const int ringArea = std::max(1, outer.area() - (region & whole).area());
    // The step keeps samples near the cap. A ring of 60000 pixels gives sqrt(10) → 3, reading
    // every third row and column.
    const int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(ringArea) / kMostSamples)));
    const int channels = std::min(page.channels(), 4);
    std::array<std::array<int, 256>, 4> histograms{};
    int samples = 0;
    for (int y = outer.y; y < outer.y + outer.height; y += step) {
        const uchar* row = page.ptr<uchar>(y);
        // A non-empty ink mask must match the page's size. Pixels where it is non-zero are skipped
        // as ink, not paper.
        const uchar* inkRow = ink.empty() ? nullptr : ink.ptr<uchar>(y);
        for (int x = outer.x; x < outer.x + outer.width; x += step) {
            if (region.contains(cv::Point(x, y))) continue;
            if (inkRow && inkRow[x]) continue;
            for (int c = 0; c < channels; ++c)
                ++histograms[static_cast<size_t>(c)][row[x * page.channels() + c]];
            ++samples;
        }
    }
    // Fewer than 16 paper samples, as when the ring is mostly ink or clipped away, give the
    // fallback.
    if (samples < kFewestSamples) return fallback;
    cv::Scalar colour = fallback;
    for (int c = 0; c < channels; ++c) {
        int seen = 0;
        for (int level = 0; level < 256; ++level) {
            seen += histograms[static_cast<size_t>(c)][static_cast<size_t>(level)];
            // The median is the first level where the running count reaches half. With 10 samples,
            // 5 at 240 and 5 at 250, it gives 240. Channels the page lacks keep the fallback's
            // values.
            if (2 * seen >= samples) {
                colour[c] = level;
                break;
            }
        }
    }
    return colour;
}

void FillMasked(cv::Mat& page, const cv::Rect& region, const cv::Mat& mask, const cv::Scalar& colour,
                cv::Mat& erased) {
    const cv::Rect inside = region & cv::Rect(0, 0, page.cols, page.rows);
    // The mask must match the whole region even where the region runs off the page. The clipped
    // part is cut from it at the same offset.
    if (inside.empty() || mask.size() != region.size()) return;
    const cv::Mat part =
        mask(cv::Rect(inside.x - region.x, inside.y - region.y, inside.width, inside.height));
    page(inside).setTo(colour, part);
    // An erased mask, when given, must be page-sized; painted pixels are marked 255 in it.
    if (!erased.empty()) erased(inside).setTo(255, part);
}

double GreyOf(const cv::Scalar& colour, int channels) {
    if (channels < 3) return colour[0];
    // Colours are stored blue-green-red, so index 2 carries red's 0.299 weight.
    return 0.114 * colour[0] + 0.587 * colour[1] + 0.299 * colour[2];
}

void FillTurnedCorners(cv::Mat& turned, double angleDegrees, const cv::Scalar& colour) {
    if (turned.empty()) return;
    const cv::Point2f centre(static_cast<float>(turned.cols / 2), static_cast<float>(turned.rows / 2));
    const cv::Mat rotation = cv::getRotationMatrix2D(centre, angleDegrees, 1.0);
    cv::Mat sheet(turned.size(), CV_8UC1, cv::Scalar(255));
    cv::Mat placed;
    // A white sheet turned by the same matrix is 0 exactly where the turn brought in pixels from
    // outside the page.
    cv::warpAffine(sheet, placed, rotation, turned.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                   cv::Scalar(0));
    // The page's own edge pixels were blended with the white the turn brings in: one pixel more.
    cv::erode(placed, placed, cv::Mat());
    turned.setTo(colour, placed == 0);
}

}  // namespace pageclean
