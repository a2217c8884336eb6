/*
 * Turns detector answers into page boxes: DetectObjectsOnce blobs the page at 600 x 820, runs it
 * through the holder's locked Forward, keeps rows of class 1 scoring above 0.6 and converts each
 * with DetectionBox and then Quadrilateral. Boxes are scaled to the page, not to the blob, because
 * rows hold fractions.
 */
#include "recognition/ObjectDetection.h"

#include "internal/ImageChecks.h"
#include "internal/Rounding.h"
#include "recognition/NetHolder.h"

namespace algorithm {

namespace {

constexpr int kSoughtClass = 1;
constexpr float kMinScore = 0.6f;  // rows must score above this
constexpr int kWidening = 20;      // pixels added to the right (twice on portrait pages)
constexpr int kHeightening = 40;   // pixels added downwards (less kWidening on portrait pages)
const BlobSpec kSinglePassBlob{cv::Size(600, 820), 1.0, cv::Scalar(), true, false};

}  // namespace

cv::Rect DetectionBox(const DetectionRow& row, int width, int height, bool portraitPage) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const int x1 = RoundHalfAwayFromZero(w * row.left);
    const int y1 = RoundHalfAwayFromZero(h * row.top);
    const int x2 = RoundHalfAwayFromZero(w * row.right);
    const int y2 = RoundHalfAwayFromZero(h * row.bottom);
    // Example: a 1000 x 1400 portrait page with row 0.1, 0.2, 0.3, 0.25 gives x1 100, y1 280, x2
    // 300, y2 350, so width 200 + 20 + 20 = 240 and height 70 + 40 - 20 = 90.
    int boxWidth = x2 - x1 + kWidening + (portraitPage ? kWidening : 0);
    if (x1 + boxWidth >= width) boxWidth = width - x1 - 1;
    int boxHeight = y2 - y1 + kHeightening - (portraitPage ? kWidening : 0);
    if (y1 + boxHeight >= height) boxHeight = height - y1 - 1;
    return cv::Rect(std::max(0, x1), std::max(0, y1), boxWidth, boxHeight);
}

cv::Mat Quadrilateral(const cv::Rect& box) {
    cv::Mat corners(4, 1, CV_32SC2);
    // Inclusive corners: box (100, 280, 240, 90) gives right 339 and bottom 369.
    const int right = box.x + box.width - 1;
    const int bottom = box.y + box.height - 1;
    corners.at<cv::Vec2i>(0) = cv::Vec2i(box.x, box.y);
    corners.at<cv::Vec2i>(1) = cv::Vec2i(right, box.y);
    corners.at<cv::Vec2i>(2) = cv::Vec2i(right, bottom);
    corners.at<cv::Vec2i>(3) = cv::Vec2i(box.x, bottom);
    return corners;
}

bool DetectObjectsOnce(NetHolder& network, const cv::Mat& page, std::vector<cv::Mat>& quadrilaterals) {
    quadrilaterals.clear();
    if (IsEmptyImage(page)) return false;
    try {
        const cv::Mat detections = network.Forward(MakeBlob(page, kSinglePassBlob));
        if (detections.empty()) return false;
        // Square pages count as landscape.
        const bool portrait = page.cols < page.rows;
        for (const DetectionRow& row : ReadDetectionRows(detections)) {
            if (row.score > kMinScore && row.classId == kSoughtClass) {
                quadrilaterals.push_back(Quadrilateral(DetectionBox(row, page.cols, page.rows, portrait)));
            }
        }
        return true;
    } catch (...) {
        // A failure after some pushes leaves no partial list.
        quadrilaterals.clear();
        return false;
    }
}

}  // namespace algorithm
