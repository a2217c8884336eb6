/*
 * Draws the removal test pages in memory: speckles, punch holes on text or on noisy blank paper,
 * and a red stamp. Each page records the rectangles or discs it planted. All positions and sizes
 * are written for 300 dpi and go through Scaled. Seeded RNGs make the dots and the noise the same
 * on every call at a given dpi.
 */
#include "RemovalPages.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "BenchPages.h"

namespace benchpages {

namespace {

constexpr int kHoleRadius300 = 38;
constexpr int kHoleX300 = 120;
constexpr int kHoleYs300[] = {700, 1754, 2808};

constexpr int kNoisyPaperLevel = 235;
constexpr double kNoiseSigma = 6.0;
constexpr int kNoisyHoleLevel = 20;
constexpr unsigned kNoiseSeed = 3;

constexpr int kStampRadius300 = 250;
constexpr int kStampRing300 = 14;
constexpr int kStampRegion300 = 600;
const cv::Point kStampCentre300(1200, 1000);
const cv::Scalar kStampInk(40, 40, 220);  // BGR

const cv::Scalar kDotInk = cv::Scalar::all(10);

// Scales a 300 dpi length by dpi / kReferenceDpi and rounds it, never going below 1. A hole radius
// of 38 becomes 19 at 150 dpi and 76 at 600 dpi, and a 2 px dot still stays 1 px at 150 dpi.
int Scaled(int value300, int dpi) {
    return std::max(1, static_cast<int>(std::lround(value300 * static_cast<double>(dpi) / kReferenceDpi)));
}

// Each field is scaled and rounded on its own, so a rectangle's far edge can move by a pixel
// against the scaled sum.
cv::Rect Scaled(const cv::Rect& rect300, int dpi) {
    return cv::Rect(Scaled(rect300.x, dpi), Scaled(rect300.y, dpi), Scaled(rect300.width, dpi),
                    Scaled(rect300.height, dpi));
}

// The recorded centre and radius are the scaled integers passed to cv::circle, which is the ground
// truth ScoreHoles compares against.
std::vector<testpages::Disc> AddHoles(cv::Mat& page, int dpi, const cv::Scalar& level) {
    std::vector<testpages::Disc> holes;
    for (int y : kHoleYs300) {
        const cv::Point centre(Scaled(kHoleX300, dpi), Scaled(y, dpi));
        const int radius = Scaled(kHoleRadius300, dpi);
        cv::circle(page, centre, radius, level, cv::FILLED, cv::LINE_AA);
        holes.push_back({centre, radius});
    }
    return holes;
}

}  // namespace

cv::Mat DrawSpecklePage(int dpi, PlantedSpecks* truth) {
    cv::Mat page = DrawPage(dpi, kReferenceSkewDegrees);
    PlantedSpecks planted;
    // Blots in the bottom margin (below the text block): irregular ones and filled squares.
    const cv::Rect blots300[] = {
        {300, 3250, 160, 150}, {800, 3270, 120, 120}, {1300, 3240, 200, 190}, {1800, 3280, 90, 90}};
    for (const cv::Rect& area : blots300) {
        // A blot whose drawing returns an empty rectangle is left out of the truth.
        const cv::Rect drawn = testpages::AddBlot(page, Scaled(area, dpi));
        if (!drawn.empty()) planted.blots.push_back(drawn);
    }
    const cv::Rect squares300[] = {{2150, 3300, 100, 100}, {60, 2000, 120, 120}};
    for (const cv::Rect& square : squares300) {
        const cv::Rect drawn = Scaled(square, dpi);
        cv::rectangle(page, drawn, cv::Scalar::all(0), cv::FILLED);
        planted.blots.push_back(drawn);
    }
    // Dots in the left, top and right margins, 2 to 6 px across at 300 dpi.
    cv::RNG rng(kNoiseSeed);
    // Forty dots: side 2 + i % 5 gives 2 to 6 px, and i % 3 picks the left, top or right margin in
    // turn.
    for (int i = 0; i < 40; ++i) {
        const int side300 = 2 + i % 5;
        int x300 = 0;
        int y300 = 0;
        switch (i % 3) {
            case 0:  // left margin, away from the squares
                x300 = 20 + rng.uniform(0, 200);
                y300 = 300 + rng.uniform(0, 1600);
                break;
            case 1:  // top margin
                x300 = 300 + rng.uniform(0, 1900);
                y300 = 30 + rng.uniform(0, 220);
                break;
            default:  // right margin
                x300 = 2260 + rng.uniform(0, 180);
                y300 = 300 + rng.uniform(0, 2800);
                break;
        }
        const cv::Rect dot = Scaled(cv::Rect(x300, y300, side300, side300), dpi);
        cv::rectangle(page, dot, kDotInk, cv::FILLED);
        planted.dots.push_back(dot);
    }
    if (truth != nullptr) *truth = planted;
    return page;
}

cv::Mat DrawHolePage(int dpi, std::vector<testpages::Disc>* holes) {
    cv::Mat page = DrawPage(dpi, kReferenceSkewDegrees);
    const std::vector<testpages::Disc> drawn = AddHoles(page, dpi, cv::Scalar::all(0));
    if (holes != nullptr) *holes = drawn;
    return page;
}

cv::Mat DrawNoisyBlankPage(int dpi, bool withHoles, std::vector<testpages::Disc>* holes) {
    const testpages::TextPageOptions size = testpages::TextPageOptionsAtDpi(dpi);
    // The page is built as 16-bit signed values so that negative noise and sums above 255 survive
    // until the conversion clamps them.
    cv::Mat base(size.rows, size.cols, CV_16SC1, cv::Scalar(kNoisyPaperLevel));
    std::vector<testpages::Disc> drawn;
    if (withHoles) drawn = AddHoles(base, dpi, cv::Scalar(kNoisyHoleLevel));
    cv::Mat noise(base.size(), CV_16SC1);
    cv::RNG rng(kNoiseSeed);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, kNoiseSigma);
    cv::Mat page;
    cv::Mat(base + noise).convertTo(page, CV_8UC1);  // saturates to [0, 255]
    if (holes != nullptr) *holes = drawn;
    return page;
}

cv::Rect StampRegion(int dpi) {
    const cv::Point centre(Scaled(kStampCentre300.x, dpi), Scaled(kStampCentre300.y, dpi));
    // half comes from integer division, so the side 2 * half is always even. At 300 dpi this gives
    // (900, 700, 600, 600).
    const int half = Scaled(kStampRegion300, dpi) / 2;
    return cv::Rect(centre.x - half, centre.y - half, 2 * half, 2 * half);
}

int DpiOfPage(const cv::Mat& page) {
    // Example: a page whose long side is 1754 px gives 300 * 1754 / kA4Rows, that is 150 when
    // kA4Rows is the 3508 px long side at 300 dpi.
    return static_cast<int>(std::lround(static_cast<double>(kReferenceDpi) * std::max(page.rows, page.cols) /
                                        testpages::kA4Rows));
}

cv::Mat DrawStampPage(int dpi, StampedRegion* truth) {
    const cv::Mat grey = DrawPage(dpi, kReferenceSkewDegrees);
    cv::Mat text;
    cv::cvtColor(grey, text, cv::COLOR_GRAY2BGR);
    // The stamp and its word are drawn on a separate white layer. They reach the text only through
    // the multiplication below.
    cv::Mat layer(text.size(), CV_8UC3, cv::Scalar::all(255));
    const cv::Point centre(Scaled(kStampCentre300.x, dpi), Scaled(kStampCentre300.y, dpi));
    StampedRegion where;
    where.stampBox =
        testpages::AddRedStamp(layer, centre, Scaled(kStampRadius300, dpi), Scaled(kStampRing300, dpi));
    const double fontScale = 2.5 * dpi / kReferenceDpi;
    cv::putText(layer, "APPROVED", centre + cv::Point(-Scaled(190, dpi), Scaled(20, dpi)),
                cv::FONT_HERSHEY_SIMPLEX, fontScale, kStampInk, Scaled(8, dpi), cv::LINE_AA);
    cv::Mat page;
    // page = text * layer / 255 per channel. White layer pixels leave the text unchanged, and
    // black text stays black under the stamp because 0 times anything is 0.
    cv::multiply(text, layer, page, 1.0 / 255.0);
    where.region = StampRegion(dpi);
    if (truth != nullptr) *truth = where;
    return page;
}

}  // namespace benchpages
