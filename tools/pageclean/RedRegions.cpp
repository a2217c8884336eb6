#include "RedRegions.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pageclean {
namespace {

constexpr int kRedFloor = 100;  // red channel at least this
constexpr int kRedLead = 50;    // and this far above green and blue
constexpr double kReferenceSide = 3508.0;
constexpr double kJoinPx = 25.0;    // red strokes closer than this belong to one stamp (300 dpi)
constexpr double kMarginPx = 20.0;  // room around the red ink given to the eraser (300 dpi)
constexpr double kFewestPixels = 300.0;

}  // namespace

std::vector<cv::Rect> FindRedRegions(const cv::Mat& page) {
    std::vector<cv::Rect> regions;
    if (page.empty() || page.type() != CV_8UC3 || page.cols < 3 || page.rows < 3) return regions;
    const double scale = std::max(page.rows, page.cols) / kReferenceSide;
    cv::Mat red(page.size(), CV_8UC1);
    for (int y = 0; y < page.rows; ++y) {
        const cv::Vec3b* in = page.ptr<cv::Vec3b>(y);
        uchar* out = red.ptr<uchar>(y);
        for (int x = 0; x < page.cols; ++x) {
            const int b = in[x][0], g = in[x][1], r = in[x][2];
            out[x] = r >= kRedFloor && r - g >= kRedLead && r - b >= kRedLead ? 255 : 0;
        }
    }
    const int join = std::max(3, static_cast<int>(std::lround(kJoinPx * scale)));
    cv::Mat joined;
    cv::dilate(red, joined, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(join, join)));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    const int margin = static_cast<int>(std::lround(kMarginPx * scale));
    const double fewest = kFewestPixels * scale * scale;
    // The eraser wants the region to end before the page's last column and row.
    const cv::Rect allowed(0, 0, page.cols - 1, page.rows - 1);
    std::vector<std::pair<int, cv::Rect>> found;
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const int inkPixels = cv::countNonZero(red(box));
        if (inkPixels < fewest) continue;
        const cv::Rect grown =
            cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
            allowed;
        if (!grown.empty()) found.emplace_back(inkPixels, grown);
    }
    // The rings and the text of one stamp are separate groups of red ink: boxes that overlap are
    // one stamp.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < found.size() && !merged; ++i) {
            for (size_t j = i + 1; j < found.size(); ++j) {
                if ((found[i].second & found[j].second).empty()) continue;
                found[i].first += found[j].first;
                found[i].second |= found[j].second;
                found.erase(found.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& f : found) regions.push_back(f.second);
    return regions;
}

}  // namespace pageclean
