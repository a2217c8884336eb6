#include "StampRules.h"

#include <Algorithm.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pageclean {
namespace {

// Red ink as the cluster finder sees it.
constexpr int kRedFloor = 100;
constexpr int kRedLead = 50;
// Coloured ink of another hue: saturation (0-255) at least this, and not red.
constexpr int kOtherHueSaturation = 80;
constexpr int kDarkestColourValue = 60;
constexpr double kRedHueSpread = 0.35;  // |green - blue| / (max - min) of red at most

constexpr double kSmallestStampTextHeights = 5.0;  // a stamp's long side, in text heights
constexpr double kLargestStampTextHeights = 45.0;
constexpr double kMostStampAspect = 2.2;     // longer to shorter side of a stamp at most
constexpr double kMostStampFill = 0.45;      // red share of a stamp's box at most (strokes, not areas)
constexpr double kMostOtherHues = 0.3;       // other coloured ink per red pixel at most
constexpr double kMostPictureOverlap = 0.3;  // share of the cluster on a colour picture at most

// A pixel of a stamp is red ink: red leads green and blue by this much.
constexpr int kStampRedLead = 25;

bool IsRedInk(const cv::Vec3b& px) {
    const int b = px[0], g = px[1], r = px[2];
    return r >= kRedFloor && r - g >= kRedLead && r - b >= kRedLead;
}

}  // namespace

std::string JudgeStamp(const cv::Mat& page, const ProtectionMap& map, const cv::Rect& cluster,
                       const std::optional<std::vector<cv::Rect>>& confirmed) {
    if (page.type() != CV_8UC3) return "not a colour page";
    const cv::Rect region = cluster & cv::Rect(0, 0, page.cols, page.rows);
    if (region.empty()) return "outside the page";
    if (map.IsColourPicturePage()) return "the page is a colour picture";
    int red = 0, otherHues = 0;
    int x0 = region.x + region.width, y0 = region.y + region.height, x1 = region.x - 1, y1 = region.y - 1;
    for (int y = region.y; y < region.y + region.height; ++y) {
        const cv::Vec3b* row = page.ptr<cv::Vec3b>(y);
        for (int x = region.x; x < region.x + region.width; ++x) {
            const cv::Vec3b& px = row[x];
            if (IsRedInk(px)) {
                ++red;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                continue;
            }
            const int hi = std::max({px[0], px[1], px[2]});
            const int lo = std::min({px[0], px[1], px[2]});
            if (hi < kDarkestColourValue || 255 * (hi - lo) < kOtherHueSaturation * hi) continue;
            const bool redHue = px[2] == hi && std::abs(px[1] - px[0]) <= kRedHueSpread * (hi - lo);
            if (!redHue) ++otherHues;
        }
    }
    if (red == 0) return "no red ink";
    const cv::Rect ink(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    for (const cv::Rect& picture : map.ColourPictures())
        if ((picture & ink).area() > kMostPictureOverlap * ink.area())
            return "on a colour picture, map or chart";
    const double th = map.TextHeight();
    const int longest = std::max(ink.width, ink.height);
    const int shortest = std::min(ink.width, ink.height);
    if (longest < kSmallestStampTextHeights * th) return "too small for a stamp: red print";
    if (longest > kLargestStampTextHeights * th) return "too large for a stamp";
    if (longest > kMostStampAspect * shortest) return "a line of red print, not a stamp";
    if (red > kMostStampFill * ink.area()) return "solid red: a chart or a picture";
    if (otherHues > kMostOtherHues * red) return "ink of several colours: a picture";
    if (confirmed) {
        bool met = false;
        for (const cv::Rect& r : *confirmed) met = met || !(r & ink).empty();
        if (!met) return "the stamp detector found no stamp there";
    }
    return {};
}

cv::Mat StampInk(cv::Mat& page, cv::Rect& region) {
    const cv::Rect asked = region;
    cv::Mat out;
    CImageAlgorithmRemoveStamp eraser;
    if (!eraser.Excute(page, region, out)) return {};
    // The eraser whitens what it takes for the stamp; of that, only red ink is the stamp's.
    cv::Mat mask = cv::Mat::zeros(asked.size(), CV_8UC1);
    const cv::Mat before = page(asked);
    const cv::Mat after = out(asked);
    for (int y = 0; y < asked.height; ++y) {
        const cv::Vec3b* b = before.ptr<cv::Vec3b>(y);
        const cv::Vec3b* a = after.ptr<cv::Vec3b>(y);
        uchar* m = mask.ptr<uchar>(y);
        for (int x = 0; x < asked.width; ++x) {
            if (a[x] == b[x]) continue;
            const int lead = b[x][2] - std::max(b[x][0], b[x][1]);
            if (lead >= kStampRedLead) m[x] = 255;
        }
    }
    // The stamp's anti-aliased rim: one pixel round what was taken, where the eraser took it too.
    cv::Mat grown;
    cv::dilate(mask, grown, cv::Mat());
    for (int y = 0; y < asked.height; ++y) {
        const cv::Vec3b* b = before.ptr<cv::Vec3b>(y);
        const cv::Vec3b* a = after.ptr<cv::Vec3b>(y);
        uchar* m = mask.ptr<uchar>(y);
        const uchar* g = grown.ptr<uchar>(y);
        for (int x = 0; x < asked.width; ++x)
            if (g[x] && !m[x] && a[x] != b[x] && b[x][2] >= std::max(b[x][0], b[x][1])) m[x] = 255;
    }
    if (cv::countNonZero(mask) == 0) return {};
    return mask;
}

}  // namespace pageclean
