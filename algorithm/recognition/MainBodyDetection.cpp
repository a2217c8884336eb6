// Main body from the main-body detector.
//
// Rows scoring above 0.2 are read as boxes on the page (their fractions rounded, one pixel added
// to each side's length, cut one pixel short of the right and bottom edges). Body boxes (class 1)
// are united. A margin object (class 2) that does not overlap the body moves the body edge that
// faces it onto the object: a relatively tall object moves the left or right edge, a relatively
// wide one the top or bottom edge, provided the object lies wholly in that half of the page.

#include "recognition/MainBodyDetection.h"

#include <vector>

#include "internal/ImageChecks.h"
#include "internal/Rounding.h"
#include "recognition/NetHolder.h"
#include "recognition/NetworkInput.h"

namespace algorithm {

namespace {

constexpr int kBodyClass = 1;
constexpr int kMarginClass = 2;
constexpr float kMinScore = 0.2f;  // rows must score above this
const BlobSpec kMainBodyBlob{cv::Size(600, 600), 1.0, cv::Scalar(), true, false};

// Box of a row on the page; the empty box when the row is inverted.
cv::Rect BodyBox(const DetectionRow& row, int cols, int rows) {
    const int x1 = RoundHalfAwayFromZero(static_cast<float>(cols) * row.left);
    const int y1 = RoundHalfAwayFromZero(static_cast<float>(rows) * row.top);
    const int x2 = RoundHalfAwayFromZero(static_cast<float>(cols) * row.right);
    const int y2 = RoundHalfAwayFromZero(static_cast<float>(rows) * row.bottom);
    if (x2 - x1 < 0 || y2 - y1 < 0) return cv::Rect();
    const int x = std::max(0, x1);
    int width = x2 - x1 + 1;
    if (x + width >= cols) width = cols - x - 1;
    const int y = std::max(0, y1);
    int height = y2 - y1 + 1;
    if (y + height >= rows) height = rows - y - 1;
    return cv::Rect(x, y, width, height);
}

// Moves the body's facing edge onto a margin object that does not overlap it.
void MoveEdgeToMarginObject(cv::Rect& body, const cv::Rect& object, int cols, int rows) {
    if (HasArea(body & object)) return;
    const int halfCols = cols / 2;
    const int halfRows = rows / 2;
    const int objectRight = object.x + object.width;
    const int objectBottom = object.y + object.height;
    const bool tall = static_cast<float>(object.height) / static_cast<float>(rows) >
                      static_cast<float>(object.width) / static_cast<float>(cols);
    if (tall) {
        if (object.x < halfCols && objectRight < halfCols && objectRight < body.x) {
            body.width = body.x + body.width - objectRight;
            body.x = objectRight;
        } else if (object.x > halfCols && objectRight > halfCols && body.x + body.width < object.x) {
            body.width = object.x - body.x;
        }
    } else {
        if (object.y < halfRows && objectBottom < halfRows && objectBottom < body.y) {
            body.height = body.y + body.height - objectBottom;
            body.y = objectBottom;
        } else if (object.y > halfRows && objectBottom > halfRows && body.y + body.height < object.y) {
            body.height = object.y - body.y;
        }
    }
}

}  // namespace

cv::Rect DetectMainBody(NetHolder& network, const cv::Mat& page) {
    if (IsEmptyImage(page) || network.IsEmpty()) return cv::Rect();
    const int cols = page.cols;
    const int rows = page.rows;
    cv::Mat detections;
    try {
        detections = network.Forward(MakeBlob(page, kMainBodyBlob));
    } catch (...) {
        detections = cv::Mat();
    }

    bool bodyFound = false;
    cv::Rect body;
    std::vector<cv::Rect> marginObjects;
    for (const DetectionRow& row : ReadDetectionRows(detections)) {
        if (row.score <= kMinScore) continue;
        if (row.classId == kBodyClass) {
            const cv::Rect box = BodyBox(row, cols, rows);
            if (!HasArea(box)) continue;
            body = bodyFound ? (body | box) : box;
            bodyFound = true;
        } else if (row.classId == kMarginClass) {
            // An inverted row is no object: it would otherwise count as a box at the page's
            // top-left corner and pull the body's top edge up to the page edge.
            const cv::Rect box = BodyBox(row, cols, rows);
            if (HasArea(box)) marginObjects.push_back(box);
        }
    }
    if (!bodyFound) body = cv::Rect(0, 0, cols, rows);
    for (const cv::Rect& object : marginObjects) MoveEdgeToMarginObject(body, object, cols, rows);

    if (body.width < 1 || body.height < 1) return cv::Rect();
    const int x = std::max(0, body.x);
    int width = body.width;
    if (x + width >= cols) width = cols - x - 1;
    const int y = std::max(0, body.y);
    int height = body.height;
    if (y + height >= rows) height = rows - y - 1;
    return cv::Rect(x, y, width, height);
}

}  // namespace algorithm
