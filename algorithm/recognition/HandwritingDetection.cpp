// Handwriting detection.
//
// Proposals: the page is binarised (Otsu, ink 255) and closed with a 3 x 3 square. Long straight
// segments (probabilistic Hough) are ruled lines: they are painted out of the binary image and
// whited out on a grey copy. A wide, short dilation joins the ink of a text line into one
// component; components too small, or with too little ink, are whited out of the grey copy,
// the others are proposals.
// Blocks: proposals are walked in order of their bottom edge and gathered while the block stays
// within 1200 pixels of height, so each block is scaled down little when the detector resizes it
// to 600 x 600.
// Detection: the cleaned grey copy of each block goes through the detector; its boxes are
// shifted into page coordinates and merged with overlapping earlier boxes.

#include "recognition/HandwritingDetection.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "internal/GreyConversion.h"
#include "internal/ImageChecks.h"
#include "internal/PageScale.h"
#include "internal/Rounding.h"
#include "recognition/NetHolder.h"
#include "recognition/NetworkInput.h"
#include "recognition/ObjectDetection.h"

namespace algorithm {

namespace {

// Ruled lines (pixels on the reference page, scaled by s = long side / 3508).
constexpr int kHoughVotes = 100;          // accumulator threshold
constexpr float kRuleMinLength = 180.0f;  // plus kRuleMinLengthBase
constexpr int kRuleMinLengthBase = 20;
constexpr float kRuleMaxGap = 4.0f;  // plus kRuleMaxGapBase
constexpr int kRuleMaxGapBase = 1;
constexpr int kRuleThickness = 3;  // pixels painted over each segment

// Text-line components (reference pixels, scaled by the size factor t).
constexpr float kLineJoin = 30.0f;  // u: half the joining width is u + 1
constexpr int kLineJoinHeight = 9;  // pixels
constexpr float kMinWidth = 50.0f;  // plus 5
constexpr int kMinWidthBase = 5;
constexpr float kMinHeight = 30.0f;  // plus 2
constexpr int kMinHeightBase = 2;
constexpr float kMinArea = 1000.0f;  // plus 20
constexpr int kMinAreaBase = 20;
constexpr int kInkShareOfArea = 6;  // a proposal holds at least min area / 6 ink pixels

constexpr int kMaxBlockHeight = 1200;  // pixels
constexpr int kSoughtClass = 1;
constexpr float kMinScore = 0.6f;        // rows must score above this
constexpr float kDuplicateShare = 0.8f;  // of the smaller box
const BlobSpec kBlockBlob{cv::Size(600, 600), 1.0, cv::Scalar(), true, false};
const cv::Scalar kPaper(255);
const cv::Scalar kNoInk(0);

struct Proposals {
    cv::Mat cleanedGrey;          // grey page with ruled lines and rejected components whited out
    std::vector<cv::Rect> boxes;  // text-like components
};

// Grey working copy (blue-first weighting), never sharing the page's pixels: it is painted on.
cv::Mat GreyCopy(const cv::Mat& page) {
    cv::Mat grey;
    if (!MakeBlueFirstGrey(page, grey)) return cv::Mat();
    return grey.data == page.data ? grey.clone() : grey;
}

void RemoveRuledLines(cv::Mat& grey, cv::Mat& closed) {
    const float s = LongSideScale(grey);
    std::vector<cv::Vec4i> segments;
    cv::HoughLinesP(closed, segments, 1.0, CV_PI / 180.0, kHoughVotes,
                    RoundHalfAwayFromZero(kRuleMinLength * s) + kRuleMinLengthBase,
                    RoundHalfAwayFromZero(kRuleMaxGap * s) + kRuleMaxGapBase);
    for (const cv::Vec4i& segment : segments) {
        const cv::Point a(segment[0], segment[1]);
        const cv::Point b(segment[2], segment[3]);
        cv::line(grey, a, b, kPaper, kRuleThickness, cv::LINE_8);
        cv::line(closed, a, b, kNoInk, kRuleThickness, cv::LINE_8);
    }
}

Proposals Propose(const cv::Mat& page) {
    Proposals result;
    result.cleanedGrey = GreyCopy(page);
    cv::Mat& grey = result.cleanedGrey;
    if (grey.empty()) return result;
    const int rows = grey.rows;
    const int cols = grey.cols;

    cv::Mat ink;
    cv::threshold(grey, ink, 0.0, 255.0, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::Mat closed;
    cv::morphologyEx(ink, closed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    RemoveRuledLines(grey, closed);

    const float t = std::max(std::min(static_cast<float>(std::min(rows, cols)) / kReferenceShortSide, 1.0f),
                             std::min(static_cast<float>(std::max(rows, cols)) / kReferenceLongSide, 1.0f));
    const int u = RoundHalfAwayFromZero(kLineJoin * t);
    const int minWidth = RoundHalfAwayFromZero(kMinWidth * t) + kMinWidthBase;
    const int minHeight = RoundHalfAwayFromZero(kMinHeight * t) + kMinHeightBase;
    const int minArea = RoundHalfAwayFromZero(kMinArea * t) + kMinAreaBase;

    cv::Mat joined;
    cv::dilate(closed, joined,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * u + 3, kLineJoinHeight)));
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    for (int label = 1; label < count; ++label) {
        const int x = stats.at<int>(label, cv::CC_STAT_LEFT);
        const int y = stats.at<int>(label, cv::CC_STAT_TOP);
        const int w = stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        // Take back the dilation's horizontal growth.
        cv::Rect box(x + (u + 1) / 2, y, w - (u + 1), h);
        if (box.x + box.width >= cols) box.width = cols - box.x - 1;
        if (box.width <= 0 || box.height <= 0) continue;
        if (w < minWidth || h < minHeight || area < minArea) {
            grey(box).setTo(kPaper);
            continue;
        }
        if (cv::countNonZero(ink(box)) < minArea / kInkShareOfArea) {
            grey(box).setTo(kPaper);
            continue;
        }
        result.boxes.push_back(box);
    }
    return result;
}

// Blocks of proposals, each spanning at most about kMaxBlockHeight rows.
std::vector<cv::Rect> GatherBlocks(std::vector<cv::Rect> proposals) {
    std::stable_sort(proposals.begin(), proposals.end(),
                     [](const cv::Rect& a, const cv::Rect& b) { return a.y + a.height < b.y + b.height; });
    std::vector<cv::Rect> blocks;
    cv::Rect block = proposals.front();
    for (size_t i = 0; i < proposals.size(); ++i) {
        block |= proposals[i];
        if (i + 1 < proposals.size()) {
            const cv::Rect& next = proposals[i + 1];
            if (next.y + next.height - block.y > kMaxBlockHeight) {
                blocks.push_back(block);
                block = next;
            }
        }
    }
    blocks.push_back(block);
    return blocks;
}

// Area between corner 0 and corner 2 of a box: (width - 1) x (height - 1).
cv::Rect CornerSpan(const cv::Mat& quadrilateral) {
    const cv::Vec2i a = quadrilateral.at<cv::Vec2i>(0);
    const cv::Vec2i c = quadrilateral.at<cv::Vec2i>(2);
    return cv::Rect(cv::Point(a[0], a[1]), cv::Point(c[0], c[1]));
}

// Appends a new box, or lets the first earlier box it duplicates take the larger extent.
void AddUnlessDuplicate(std::vector<cv::Mat>& list, const cv::Mat& box) {
    const cv::Rect n = CornerSpan(box);
    const double areaN = static_cast<double>(n.area());
    for (cv::Mat& existing : list) {
        const cv::Rect e = CornerSpan(existing);
        const double areaE = static_cast<double>(e.area());
        const double overlap = static_cast<double>((n & e).area());
        const double smaller = std::min(areaN, areaE);
        const double unionArea = areaN + areaE - overlap;
        const bool mostlyCovered = smaller > 0.0 && overlap / smaller > kDuplicateShare;
        const bool same = unionArea > 0.0 && overlap == unionArea;
        if (mostlyCovered || same) {
            if (areaE < areaN) box.copyTo(existing);
            return;
        }
    }
    list.push_back(box);
}

}  // namespace

bool DetectHandwriting(NetHolder& network, const cv::Mat& page, std::vector<cv::Mat>& quadrilaterals) {
    quadrilaterals.clear();
    if (IsEmptyImage(page)) return false;
    try {
        const Proposals proposals = Propose(page);
        if (proposals.boxes.empty()) return false;
        const bool portrait = page.cols < page.rows;
        for (const cv::Rect& block : GatherBlocks(proposals.boxes)) {
            const cv::Mat detections = network.Forward(MakeBlob(proposals.cleanedGrey(block), kBlockBlob));
            for (const DetectionRow& row : ReadDetectionRows(detections)) {
                if (row.score <= kMinScore || row.classId != kSoughtClass) continue;
                const cv::Rect box = DetectionBox(row, block.width, block.height, portrait) + block.tl();
                AddUnlessDuplicate(quadrilaterals, Quadrilateral(box));
            }
        }
        return true;
    } catch (...) {
        quadrilaterals.clear();
        return false;
    }
}

}  // namespace algorithm
