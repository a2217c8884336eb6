// Geometry helpers of CImageAlgorithmCommon.
//
// Rotation and translation put a page on a white canvas (255 in every channel). Rotation turns
// about the centre of a working copy; with expand the copy is first padded by replicating its
// edge pixels so that the whole turned page fits, and the result is the bounding box of the
// turned page cut from the working copy. The line helpers work on segments (x1, y1, x2, y2) as a
// probabilistic Hough transform delivers them: crossing points of their infinite lines, and the
// merge of nearly collinear segments of one direction into one spanning segment. sedt2ds gives,
// for every sample of a row, the distance along the row to the nearest change of value.

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "common/CImageAlgorithmCommon.h"
#include "internal/ImageChecks.h"
#include "internal/SegmentAngle.h"

using algorithm::IsEmptyImage;

namespace {

// White in every channel: the fill of uncovered canvas.
const cv::Scalar kWhite = cv::Scalar::all(255);

// Side of the padded working square for rotation with expand, as a multiple of the page's long
// side. Slightly below sqrt(2), so a page turned near 45 degrees may need more (see RotateImage).
constexpr double kExpandPaddingFactor = 1.414;

// Two slopes (dy / dx) closer than this count as parallel: their lines have no crossing point.
constexpr double kParallelSlopeDifference = 0.01;

// sedt2ds: distance written on rows without any change of value.
constexpr std::int32_t kNoChangeDistance = INT32_MAX;

// sedt2ds: samples of this value are ink and get distance 0.
constexpr unsigned char kInkSample = 255;

// Slope dy / dx of a non-vertical segment in single precision.
float SegmentSlope(const cv::Vec<int, 4>& segment) {
    return (static_cast<float>(segment[3]) - static_cast<float>(segment[1])) /
           (static_cast<float>(segment[2]) - static_cast<float>(segment[0]));
}

bool IsVertical(const cv::Vec<int, 4>& segment) { return segment[0] == segment[2]; }

// Distance of a point to the infinite line through a segment: single-precision numerator,
// double-precision root. A segment of zero length defines no line; it is answered with
// infinity so that nothing is ever near it.
double DistanceToSegmentLine(const cv::Vec<int, 4>& segment, float x, float y) {
    const float x1 = static_cast<float>(segment[0]);
    const float y1 = static_cast<float>(segment[1]);
    const float x2 = static_cast<float>(segment[2]);
    const float y2 = static_cast<float>(segment[3]);
    const float a = y2 - y1;
    const float b = x1 - x2;
    const float numerator = std::fabs(a * x + b * y + (x2 * y1 - x1 * y2));
    const double length = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
    if (length == 0.0) return HUGE_VAL;
    return numerator / length;
}

// Index of the point farthest from centre; the earliest wins ties.
size_t FarthestFrom(const std::vector<cv::Point2f>& points, const cv::Point2f& centre) {
    size_t best = 0;
    double bestDistance = -1.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double dx = static_cast<double>(points[i].x) - centre.x;
        const double dy = static_cast<double>(points[i].y) - centre.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// One segment spanning a group: from the members' first endpoint farthest from the centre of
// the minimum-area rectangle around all their endpoints to their second endpoint farthest from
// it. Members are given in bucket order, so the earliest member wins ties.
cv::Vec<int, 4> SpanGroup(const std::vector<cv::Vec<int, 4>>& members) {
    std::vector<cv::Point2f> allEndpoints;
    std::vector<cv::Point2f> firstEndpoints;
    std::vector<cv::Point2f> secondEndpoints;
    for (const auto& s : members) {
        const cv::Point2f first(static_cast<float>(s[0]), static_cast<float>(s[1]));
        const cv::Point2f second(static_cast<float>(s[2]), static_cast<float>(s[3]));
        allEndpoints.push_back(first);
        allEndpoints.push_back(second);
        firstEndpoints.push_back(first);
        secondEndpoints.push_back(second);
    }
    const cv::Point2f centre = cv::minAreaRect(allEndpoints).center;
    const auto& from = members[FarthestFrom(firstEndpoints, centre)];
    const auto& to = members[FarthestFrom(secondEndpoints, centre)];
    return cv::Vec<int, 4>(from[0], from[1], to[2], to[3]);
}

// Output of one bucket of several segments (positions in the bucket are indices into
// bucketSegments). Each position not yet grouped seeds a group of every other ungrouped segment
// whose first endpoint lies within distanceLimit of the seed's line. Grouping is not transitive:
// a segment near a member but not near the seed stays out. Groups are emitted in seed order,
// then the ungrouped segments in bucket order.
void MergeBucket(const std::vector<cv::Vec<int, 4>>& bucketSegments, float distanceLimit,
                 std::vector<cv::Vec<int, 4>>& output) {
    const size_t n = bucketSegments.size();
    std::vector<bool> grouped(n, false);
    std::map<size_t, std::vector<size_t>> groups;  // seed position -> member positions
    for (size_t b = 0; b < n; ++b) {
        if (grouped[b]) continue;
        for (size_t i = 0; i < n; ++i) {
            if (i == b || grouped[i]) continue;
            const auto& candidate = bucketSegments[i];
            const double distance = DistanceToSegmentLine(bucketSegments[b], static_cast<float>(candidate[0]),
                                                          static_cast<float>(candidate[1]));
            if (distance < distanceLimit) {
                auto& members = groups[b];
                if (members.empty()) {
                    members.push_back(b);
                    grouped[b] = true;
                }
                members.push_back(i);
                grouped[i] = true;
            }
        }
    }
    for (auto& [seed, positions] : groups) {
        (void)seed;
        // A member before its seed may have joined; ties go to the earliest in the bucket.
        std::sort(positions.begin(), positions.end());
        std::vector<cv::Vec<int, 4>> members;
        for (size_t p : positions) members.push_back(bucketSegments[p]);
        output.push_back(SpanGroup(members));
    }
    for (size_t i = 0; i < n; ++i) {
        if (!grouped[i]) output.push_back(bucketSegments[i]);
    }
}

}  // namespace

cv::Mat CImageAlgorithmCommon::RotateImage(cv::Mat image, float angle, bool expand) {
    // A non-finite angle gives no rotation matrix (and no extent to cut): answer as for bad input.
    if (IsEmptyImage(image) || !std::isfinite(angle)) return cv::Mat();

    const int interpolation = IsBinaryImage(image) ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    const int rows = image.rows;
    const int cols = image.cols;

    // Extent of the turned page, truncated to whole pixels.
    const float radians = static_cast<float>(angle / 180.0 * CV_PI);
    const float s = std::fabs(std::sin(radians));
    const float c = std::fabs(std::cos(radians));
    const int turnedCols = static_cast<int>(static_cast<float>(cols) * c + static_cast<float>(rows) * s);
    const int turnedRows = static_cast<int>(static_cast<float>(cols) * s + static_cast<float>(rows) * c);

    cv::Mat working;
    if (expand) {
        int side = static_cast<int>(std::max(rows, cols) * kExpandPaddingFactor);
        int padCols = (side - cols) / 2;
        int padRows = (side - rows) / 2;
        // The padding factor falls short of sqrt(2): near 45 degrees a large, nearly square page
        // turns wider than the padded square, and the cut below would reach outside the working
        // image. Then the square grows to the page diagonal (and at least the turned extent), with
        // the halves rounded up so that the working image is never smaller than that side.
        if (cols + 2 * padCols < turnedCols || rows + 2 * padRows < turnedRows) {
            const double diagonal =
                std::sqrt(static_cast<double>(rows) * rows + static_cast<double>(cols) * cols);
            side = std::max({static_cast<int>(std::ceil(diagonal)), turnedCols, turnedRows});
            padCols = (side - cols + 1) / 2;
            padRows = (side - rows + 1) / 2;
        }
        cv::copyMakeBorder(image, working, padRows, padRows, padCols, padCols, cv::BORDER_REPLICATE);
    } else {
        working = image.clone();
    }

    const cv::Point2f centre(static_cast<float>(working.cols / 2), static_cast<float>(working.rows / 2));
    const cv::Mat rotation = cv::getRotationMatrix2D(centre, angle, 1.0);
    cv::Mat turned;
    cv::warpAffine(working, turned, rotation, working.size(), interpolation, cv::BORDER_CONSTANT, kWhite);
    if (!expand) return turned;

    const cv::Rect extent((turned.cols - turnedCols) / 2, (turned.rows - turnedRows) / 2, turnedCols,
                          turnedRows);
    return turned(extent);
}

cv::Mat CImageAlgorithmCommon::TranslateImage(cv::Mat image, int dx, int dy, bool expand) {
    // An empty image has no area to move; it is returned as it is.
    if (IsEmptyImage(image)) return image;

    const int absDx = std::abs(dx);
    const int absDy = std::abs(dy);
    const int width = image.cols;
    const int height = image.rows;
    const cv::Point destinationOrigin(dx >= 0 ? dx : 0, dy >= 0 ? dy : 0);

    cv::Size canvasSize;
    cv::Rect source;
    if (expand) {
        canvasSize = cv::Size(width + absDx, height + absDy);
        source = cv::Rect(0, 0, width, height);
    } else {
        canvasSize = cv::Size(width, height);
        source = cv::Rect(dx < 0 ? absDx : 0, dy < 0 ? absDy : 0, width - absDx, height - absDy);
    }
    // Nothing of the page would remain on the canvas: the input itself is the answer.
    if (source.width <= 0 || source.height <= 0) return image;

    cv::Mat canvas(canvasSize, image.type(), kWhite);
    image(source).copyTo(canvas(cv::Rect(destinationOrigin, source.size())));
    return canvas;
}

cv::Rect CImageAlgorithmCommon::GetSafeRectOfImage(cv::Rect& rect, cv::Size& imageSize) {
    if (rect.width <= 0 || rect.height <= 0 || imageSize.width <= 0 || imageSize.height <= 0)
        return cv::Rect();
    const int x = std::max(rect.x, 0);
    const int y = std::max(rect.y, 0);
    // Sums in 64 bits: a far-off rectangle must not wrap around.
    const int width =
        static_cast<std::int64_t>(x) + rect.width < imageSize.width ? rect.width : imageSize.width - x - 1;
    const int height = static_cast<std::int64_t>(y) + rect.height < imageSize.height
                           ? rect.height
                           : imageSize.height - y - 1;
    return cv::Rect(x, y, width, height);
}

bool CImageAlgorithmCommon::GetCrossPoint(cv::Vec<int, 4>& lineA, cv::Vec<int, 4>& lineB,
                                          cv::Point_<float>& crossPoint) {
    const bool verticalA = IsVertical(lineA);
    const bool verticalB = IsVertical(lineB);
    if (verticalA && verticalB) return false;

    const float xA = static_cast<float>(lineA[0]);
    const float yA = static_cast<float>(lineA[1]);
    const float xB = static_cast<float>(lineB[0]);
    const float yB = static_cast<float>(lineB[1]);
    if (verticalA) {
        const float kB = SegmentSlope(lineB);
        crossPoint = cv::Point_<float>(xA, yB - xB * kB + xA * kB);
        return true;
    }
    if (verticalB) {
        const float kA = SegmentSlope(lineA);
        crossPoint = cv::Point_<float>(xB, yA - xA * kA + xB * kA);
        return true;
    }
    const float kA = SegmentSlope(lineA);
    const float kB = SegmentSlope(lineB);
    if (std::fabs(static_cast<double>(kA) - static_cast<double>(kB)) <= kParallelSlopeDifference)
        return false;
    const float denominator = kA - kB;
    crossPoint.x = (xA * kA - yA - xB * kB + yB) / denominator;
    crossPoint.y = ((xA - xB) * kA * kB + yB * kA - yA * kB) / denominator;
    return true;
}

float CImageAlgorithmCommon::GetPointDistance(cv::Point_<float>& pointA, cv::Point_<float>& pointB) {
    const double dx = static_cast<double>(pointA.x) - pointB.x;
    const double dy = static_cast<double>(pointA.y) - pointB.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool CImageAlgorithmCommon::IsConvexQuadrilateral(std::vector<cv::Point_<float>>& corners) {
    constexpr size_t kCornerCount = 4;
    if (corners.size() != kCornerCount) return false;
    const auto cross = [](const cv::Point_<float>& u, const cv::Point_<float>& v) {
        return u.x * v.y - u.y * v.x;
    };
    const cv::Point_<float>& p0 = corners[0];
    const cv::Point_<float>& p1 = corners[1];
    const cv::Point_<float>& p2 = corners[2];
    const cv::Point_<float>& p3 = corners[3];
    // p1 and p3 strictly on opposite sides of the diagonal p0-p2, p0 and p2 of the diagonal p1-p3.
    const bool splitByFirstDiagonal = cross(p2 - p0, p3 - p0) * cross(p1 - p0, p2 - p0) > 0.0f;
    const bool splitBySecondDiagonal = cross(p2 - p1, p3 - p1) * cross(p3 - p1, p0 - p1) > 0.0f;
    return splitByFirstDiagonal && splitBySecondDiagonal;
}

void CImageAlgorithmCommon::MergeParallelAndClosedLines(std::vector<cv::Vec<int, 4>>& lines,
                                                        float distanceLimit, int angleTolerance) {
    if (lines.size() < 2) return;
    const int tolerance = std::max(angleTolerance, 0);
    // No distance is below a limit that is not positive (or not a number): nothing can merge.
    const float limit = distanceLimit > 0.0f ? distanceLimit : 0.0f;

    // Buckets by angle. A segment whose own angle has no bucket joins the nearest existing bucket
    // within the tolerance, trying A + i before A - i.
    std::map<int, std::vector<cv::Vec<int, 4>>> buckets;
    for (const auto& segment : lines) {
        const int angle = algorithm::SegmentAngleDegrees(segment);
        int key = angle;
        if (tolerance > 0 && buckets.count(angle) == 0) {
            for (int i = 1; i <= tolerance; ++i) {
                if (buckets.count(angle + i) != 0) {
                    key = angle + i;
                    break;
                }
                if (buckets.count(angle - i) != 0) {
                    key = angle - i;
                    break;
                }
            }
        }
        buckets[key].push_back(segment);
    }

    std::vector<cv::Vec<int, 4>> merged;
    merged.reserve(lines.size());
    for (const auto& [angle, bucketSegments] : buckets) {
        (void)angle;
        if (bucketSegments.size() == 1) {
            merged.push_back(bucketSegments.front());
        } else {
            MergeBucket(bucketSegments, limit, merged);
        }
    }
    lines.swap(merged);
}

void CImageAlgorithmCommon::sedt2ds(cv::Mat& src, cv::Mat& dst, int rows, int cols) {
    if (rows <= 0 || cols <= 0) return;
    // The buffers are read and written as rows x cols contiguous samples: anything that does not
    // hold that many (or is not laid out contiguously, or has another sample type) is left alone
    // rather than read or written out of bounds.
    const std::int64_t count = static_cast<std::int64_t>(rows) * cols;
    if (IsEmptyImage(src) || IsEmptyImage(dst)) return;
    if (src.depth() != CV_8U || dst.depth() != CV_32S || !src.isContinuous() || !dst.isContinuous()) return;
    if (static_cast<std::int64_t>(src.total() * src.channels()) < count ||
        static_cast<std::int64_t>(dst.total() * dst.channels()) < count)
        return;

    const unsigned char* source = src.ptr<unsigned char>();
    std::int32_t* destination = dst.ptr<std::int32_t>();
    std::vector<int> changes;
    for (int r = 0; r < rows; ++r) {
        const unsigned char* in = source + static_cast<std::int64_t>(r) * cols;
        std::int32_t* out = destination + static_cast<std::int64_t>(r) * cols;
        changes.clear();
        for (int j = 0; j + 1 < cols; ++j) {
            if (in[j] != in[j + 1]) changes.push_back(j);
        }
        if (changes.empty()) {
            std::fill(out, out + cols, kNoChangeDistance);
            continue;
        }
        // Each position belongs to the nearest change; a position midway between two changes
        // belongs to the earlier one (the last position up to floor((p_k + p_k+1) / 2)).
        size_t owner = 0;
        for (int m = 0; m < cols; ++m) {
            while (owner + 1 < changes.size() && m > (changes[owner] + changes[owner + 1]) / 2) ++owner;
            out[m] = in[m] == kInkSample ? 0 : std::abs(m - changes[owner]);
        }
    }
}
