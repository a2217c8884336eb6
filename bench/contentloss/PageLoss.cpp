/*
 * Compares an original page with its cleaned version pixel by pixel. Ink is the original's grey
 * below Otsu's level; it counts ink that turned light over the whole page and inside each OCR word
 * box. Separately, it counts colour pixels that lost their colour and got lighter. ColourMask is
 * applied to both pages. LargestAreas then groups the wiped pixels and keeps the few biggest
 * groups for the report.
 */
#include "PageLoss.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include "PageFiles.h"

namespace contentloss {
namespace {

constexpr int kLeastSaturation = 60;  // HSV saturation, 0..255
constexpr int kLeastChroma = 24;      // grey levels between the largest and the smallest channel
constexpr int kLighterBy = 16;        // grey levels
// Wiped pixels closer than this are one wiped area in the list of the largest ones.
constexpr int kWipedJoinPixels = 9;
constexpr size_t kWipedRegionsListed = 3;

// The 9x9 rectangle grows each wiped pixel by 4 on every side. Pixels at x=0 and x=9 of one row
// become 0..4 and 5..13, which touch and form one area. Each box is the extent of the grown area,
// but it is ranked by the wiped pixels of the ungrown mask inside it. Boxes with equal counts have
// no set order.
std::vector<cv::Rect> LargestAreas(const cv::Mat& mask) {
    cv::Mat joined;
    cv::dilate(mask, joined,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kWipedJoinPixels, kWipedJoinPixels)));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    std::vector<std::pair<long, cv::Rect>> areas;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        areas.emplace_back(cv::countNonZero(mask(box)), box);
    }
    std::sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<cv::Rect> boxes;
    for (size_t i = 0; i < areas.size() && i < kWipedRegionsListed; ++i) boxes.push_back(areas[i].second);
    return boxes;
}

}  // namespace

// Both tests must hold. Saturation alone would count dark pixels, where a small channel difference
// is a large share of the brightest channel.
cv::Mat ColourMask(const cv::Mat& bgr) {
    if (bgr.empty()) return {};
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    std::vector<cv::Mat> hsvPlanes, planes;
    cv::split(hsv, hsvPlanes);
    cv::split(bgr, planes);
    cv::Mat largest = cv::max(cv::max(planes[0], planes[1]), planes[2]);
    cv::Mat smallest = cv::min(cv::min(planes[0], planes[1]), planes[2]);
    cv::Mat chroma = largest - smallest;
    return (hsvPlanes[1] >= kLeastSaturation) & (chroma >= kLeastChroma);
}

PageLoss MeasurePageLoss(const cv::Mat& original, const cv::Mat& cleaned, const std::vector<OcrWord>& words) {
    PageLoss loss;
    if (original.empty()) {
        loss.problem = "original unreadable";
        return loss;
    }
    if (cleaned.empty()) {
        loss.problem = "no cleaned page";
        return loss;
    }
    if (cleaned.size() != original.size()) {
        loss.problem = "cleaned page is " + std::to_string(cleaned.cols) + "x" +
                       std::to_string(cleaned.rows) + ", original " + std::to_string(original.cols) + "x" +
                       std::to_string(original.rows);
        return loss;
    }
    loss.measured = true;
    const cv::Mat greyBefore = GreyOf(original);
    const cv::Mat greyAfter = GreyOf(cleaned);
    loss.inkLevel = OtsuLevel(greyBefore);
    cv::Mat lighter;
    // The difference is kept signed in 16 bits, so a pixel that got darker gives a negative value
    // and never passes the lighter >= kLighterBy test.
    cv::subtract(greyAfter, greyBefore, lighter, cv::noArray(), CV_16S);
    const cv::Mat ink = greyBefore < loss.inkLevel;
    // For example, with inkLevel 128, a pixel going from 120 to 130 crosses the level but is only
    // 10 lighter, so it is not lost. One going from 100 to 140 is lost.
    const cv::Mat lost = ink & (greyAfter >= loss.inkLevel) & (lighter >= kLighterBy);
    loss.pageInk = cv::countNonZero(ink);
    loss.pageInkLost = cv::countNonZero(lost);

    const cv::Rect page(0, 0, original.cols, original.rows);
    // Boxes are clipped to the page. Words fully outside the page, or holding no ink, are left out
    // of words and of the damaged count. A word with 200 ink pixels is damaged from 7 lost (3.5
    // %), not at 6 (3 %).
    for (const auto& word : words) {
        const cv::Rect box = word.box & page;
        if (box.empty()) continue;
        WordLoss wordLoss{word, cv::countNonZero(ink(box)), cv::countNonZero(lost(box))};
        if (wordLoss.ink == 0) continue;
        if (wordLoss.Damaged()) ++loss.damaged;
        loss.words.push_back(wordLoss);
    }

    const cv::Mat colourBefore = ColourMask(original);
    // On an 8-bit 0/255 mask, ~ flips colour to non-colour, so this keeps colour pixels that are
    // no longer colour after cleaning.
    const cv::Mat wiped = colourBefore & ~ColourMask(cleaned) & (lighter >= kLighterBy);
    loss.colour = cv::countNonZero(colourBefore);
    loss.wiped = cv::countNonZero(wiped);
    if (loss.wiped > 0) loss.wipedRegions = LargestAreas(wiped);
    return loss;
}

}  // namespace contentloss
