// Punch-hole search.
//
// The page is binarised with Otsu's threshold (paper 255, ink and holes 0). Every closed contour
// of the binary image is a candidate: its point count must lie in a range, its smallest enclosing
// circle must have a hole's radius, the distances of its points from the circle's centre must
// vary little (round), and the disc must be dark: the dark pixels of a window around the circle
// that fall inside a disc of the circle's size must cover enough of the circle's area. Every
// limit is scaled by the page's size relative to A4 at 300 dpi (never above 1); the darkness
// bound depends on that scale.
//
// The contours are visited in the two-level order (outer boundaries, each followed by its holes)
// without OpenCV's slow parent search on noisy pages; see removal/detail/TwoLevelContours.

#include "removal/CImageAlgorithmRemovePinhole.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "internal/GreyConversion.h"
#include "internal/InputCheck.h"
#include "internal/OtsuThreshold.h"
#include "internal/PageScale.h"
#include "removal/detail/TwoLevelContours.h"

namespace {

// Limits at scale 1 (A4 at 300 dpi), each multiplied by the scale and rounded half away from zero.
constexpr int kMinContourPoints = 80;
constexpr int kMaxContourPoints = 240;
constexpr int kMaxRadiusVariance = 3;  // square pixels
constexpr int kMinRadiusPx = 30;
constexpr int kMaxRadiusPx = 80;

// Darkness of the disc (dark pixels inside the disc / circle area) by page scale: pages above
// kLargeScale need kLargeFill, above kMediumScale kMediumFill, below kSmallScale kSmallFill; from
// kSmallScale to kMediumScale inclusive no bound applies. Above kMediumScale the medium bound is
// the stricter one, so it is the one that counts there.
constexpr float kLargeScale = 0.7f;
constexpr double kLargeFill = 0.4;
constexpr float kMediumScale = 0.5f;
constexpr double kMediumFill = 0.6;
constexpr float kSmallScale = 0.3f;
constexpr double kSmallFill = 0.8;

// The window around a circle is its rounded diameter plus this many pixels on each side.
constexpr int kWindowPadding = 2;
// The disc drawn in the window is one pixel wider in radius than the circle.
constexpr float kDiscRadiusPadding = 1.0f;

constexpr uchar kPaper = 255;

// Scale of a page: the larger of its two side factors, each capped at 1, so that a page longer or
// wider than A4 keeps the A4 limits and a smaller one shrinks them.
float PinholeScale(const cv::Mat& image) {
    const float shortFactor =
        static_cast<float>(std::min(image.rows, image.cols)) / algorithm::kReferenceShortSide;
    const float longFactor =
        static_cast<float>(std::max(image.rows, image.cols)) / algorithm::kReferenceLongSide;
    return std::max(std::min(shortFactor, 1.0f), std::min(longFactor, 1.0f));
}

bool TooLightForScale(float scale, double fill) {
    return (scale > kLargeScale && fill < kLargeFill) || (scale > kMediumScale && fill < kMediumFill) ||
           (scale < kSmallScale && fill < kSmallFill);
}

// Window of the circle (cx, cy, r) on a cols x rows image: from the truncated top-left corner of
// the circle's box (at least 0), the rounded diameter plus padding wide and high, cut to end one
// pixel before the last column and row. Empty when nothing is left.
cv::Rect CircleWindow(const cv::Point2f& centre, float radius, int cols, int rows) {
    const int x0 = std::max(0, static_cast<int>(centre.x - radius));
    const int y0 = std::max(0, static_cast<int>(centre.y - radius));
    const int diameter = static_cast<int>(std::round(2.0f * radius));
    if (diameter < 0) return cv::Rect();
    int width = diameter + kWindowPadding;
    int height = diameter + kWindowPadding;
    if (x0 + width >= cols) width = cols - x0 - 1;
    if (y0 + height >= rows) height = rows - y0 - 1;
    if (width < 1 || height < 1) return cv::Rect();
    return cv::Rect(x0, y0, width, height);
}

// Dark (0) pixels of the binary window that lie inside an 8-connected filled disc of radius
// (int)(r + 1) centred on the window's integer centre.
int DarkPixelsInDisc(const cv::Mat& binary, const cv::Rect& window, float radius) {
    cv::Mat disc = cv::Mat::zeros(window.size(), CV_8UC1);
    cv::circle(disc, cv::Point(window.width / 2, window.height / 2),
               static_cast<int>(radius + kDiscRadiusPadding), cv::Scalar(255), cv::FILLED, cv::LINE_8);
    int count = 0;
    for (int y = 0; y < window.height; ++y) {
        const uchar* inDisc = disc.ptr<uchar>(y);
        const uchar* sample = binary.ptr<uchar>(window.y + y) + window.x;
        for (int x = 0; x < window.width; ++x) count += (inDisc[x] != 0 && sample[x] != kPaper) ? 1 : 0;
    }
    return count;
}

}  // namespace

CImageAlgorithmRemovePinhole::CImageAlgorithmRemovePinhole() : scale(1.0f) {}

CImageAlgorithmRemovePinhole::~CImageAlgorithmRemovePinhole() = default;
CImageAlgorithmRemovePinhole::CImageAlgorithmRemovePinhole(const CImageAlgorithmRemovePinhole&) = default;
CImageAlgorithmRemovePinhole& CImageAlgorithmRemovePinhole::operator=(const CImageAlgorithmRemovePinhole&) =
    default;

bool CImageAlgorithmRemovePinhole::Excute(cv::Mat& image) {
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) == algorithm::InputFit::Empty) return false;
    return RecognizePinhole(image);
}

std::vector<cv::Point3_<float>> CImageAlgorithmRemovePinhole::GetPinholeRegions() const { return pinholes; }

bool CImageAlgorithmRemovePinhole::RecognizePinhole(cv::Mat& image) {
    // One grey plane of 8-bit samples is needed; other depths and channel counts (BGRA, 16-bit)
    // are refused before anything changes rather than raising the image library's error.
    if (algorithm::CheckInput(image, algorithm::kGreyOrBgrPage) != algorithm::InputFit::Accepted)
        return false;
    cv::Mat grey;
    algorithm::MakeBlueFirstGrey(image, grey);  // shares a grey page's pixels, read only
    cv::Mat binary;
    cv::threshold(grey, binary, algorithm::OtsuThreshold(grey), kPaper, cv::THRESH_BINARY);

    scale = PinholeScale(image);
    pinholes = FindCircles(binary, algorithm::ScaleThreshold(kMinContourPoints, scale),
                           algorithm::ScaleThreshold(kMaxContourPoints, scale),
                           algorithm::ScaleThreshold(kMaxRadiusVariance, scale),
                           algorithm::ScaleThreshold(kMinRadiusPx, scale),
                           algorithm::ScaleThreshold(kMaxRadiusPx, scale));
    return true;
}

std::vector<cv::Point3_<float>> CImageAlgorithmRemovePinhole::FindCircles(cv::Mat& binary, int minPoints,
                                                                          int maxPoints, int maxVariance,
                                                                          int minRadius, int maxRadius) {
    if (binary.empty() || binary.type() != CV_8UC1) return {};
    const algorithm::TwoLevelContours contours(binary, minPoints, maxPoints);

    std::vector<size_t> accepted;
    std::vector<cv::Point3_<float>> circles(contours.Contours().size());
    for (size_t i = 0; i < contours.Contours().size(); ++i) {
        const std::vector<cv::Point>& points = contours.Contours()[i];
        cv::Point2f centre;
        float radius = 0.0f;
        cv::minEnclosingCircle(points, centre, radius);
        if (radius < static_cast<float>(minRadius) || radius > static_cast<float>(maxRadius)) continue;
        if (!(ComputeVariance(points, centre) < static_cast<float>(maxVariance))) continue;
        const cv::Rect window = CircleWindow(centre, radius, binary.cols, binary.rows);
        if (window.empty()) continue;
        const double fill = DarkPixelsInDisc(binary, window, radius) / (CV_PI * radius * radius);
        if (TooLightForScale(scale, fill)) continue;
        circles[i] = cv::Point3_<float>(centre.x, centre.y, radius);
        accepted.push_back(i);
    }

    std::vector<cv::Point3_<float>> found;
    found.reserve(accepted.size());
    for (size_t index : contours.TwoLevelOrder(accepted)) found.push_back(circles[index]);
    return found;
}

float CImageAlgorithmRemovePinhole::ComputeVariance(const std::vector<cv::Point>& points,
                                                    const cv::Point2f& centre) {
    if (points.size() < 2) return std::numeric_limits<float>::quiet_NaN();
    std::vector<float> distances(points.size());
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float dx = static_cast<float>(points[i].x) - centre.x;
        const float dy = static_cast<float>(points[i].y) - centre.y;
        distances[i] = std::sqrt(dx * dx + dy * dy);
        sum += distances[i];
    }
    const float count = static_cast<float>(points.size());
    const float mean = sum / count;
    float squares = 0.0f;
    for (float distance : distances) squares += (distance - mean) * (distance - mean);
    return squares / (count - 1.0f);
}
