#include "ScannerBed.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pageclean {
namespace {

constexpr double kSmallestSheetShare = 0.3;    // the sheet covers at least this share of the image
constexpr double kLargestSheetShare = 0.98;    // and leaves at least this much bed
constexpr int kDarkestBedContrast = 70;        // the bed is this much darker than the paper at least
constexpr int kBedShadowPx = 2;                // the sheet's edge casts a shadow: taken with the bed,
constexpr double kBedShadowTextHeights = 0.3;  // this much of it at least
constexpr int kMostContentOutside = 2;         // text or picture pieces allowed outside the sheet

}  // namespace

std::string JudgeBed(const cv::Mat& page, const ProtectionMap& map, const DetectorResult& outline,
                     cv::Mat& outside) {
    if (!outline.found || outline.points.size() != 4) return "no page outline";
    std::vector<cv::Point> corners;
    for (const auto& p : outline.points) corners.emplace_back(cvRound(p.x), cvRound(p.y));
    if (!cv::isContourConvex(corners)) return "outline not convex";
    const double share = cv::contourArea(corners) / (static_cast<double>(page.rows) * page.cols);
    if (share < kSmallestSheetShare) return "outline too small for the sheet";
    if (share > kLargestSheetShare) return "no bed around the outline";
    cv::Mat sheet = cv::Mat::zeros(page.size(), CV_8UC1);
    cv::fillConvexPoly(sheet, corners, 255);
    const int shadow =
        std::max(kBedShadowPx, static_cast<int>(std::lround(kBedShadowTextHeights * map.TextHeight())));
    cv::erode(sheet, sheet,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * shadow + 1, 2 * shadow + 1)));
    const cv::Mat bed = sheet == 0;
    const double bedGrey = cv::mean(map.Grey(), bed)[0];
    if (bedGrey > map.PaperGrey() - kDarkestBedContrast) return "outside the outline is not a dark bed";
    int contentOutside = 0;
    for (const InkPiece& p : map.Pieces()) {
        if (p.role != InkRole::LineLetter && p.role != InkRole::Picture && p.role != InkRole::Large) continue;
        const cv::Point centre(p.box.x + p.box.width / 2, p.box.y + p.box.height / 2);
        if (!sheet.at<uchar>(centre)) ++contentOutside;
    }
    if (contentOutside > kMostContentOutside) return "text or pictures outside the outline";
    outside = bed;
    return {};
}

}  // namespace pageclean
