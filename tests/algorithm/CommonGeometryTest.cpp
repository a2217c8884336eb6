// Geometry helpers of CImageAlgorithmCommon: rotation and translation on a white canvas,
// rectangle clipping, line crossings, distances, convexity, the segment merge and the row-wise
// distance transform.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "TestPages.h"
#include "common/CImageAlgorithmCommon.h"
#include "internal/SegmentAngle.h"

namespace {

using Segment = cv::Vec<int, 4>;
using Segments = std::vector<Segment>;

constexpr double kPi = 3.14159265358979323846;

// A grey image of varied, never white values so that white canvas is told apart from content.
cv::Mat PatternImage(int rows, int cols, int type = CV_8UC1) {
    cv::Mat image(rows, cols, type);
    cv::RNG rng(12345);
    rng.fill(image, cv::RNG::UNIFORM, 0, 200);
    return image;
}

// Number of samples below mid-grey (ink) in a one-channel image.
int InkCount(const cv::Mat& image) {
    cv::Mat ink = image < 128;
    return cv::countNonZero(ink);
}

// Centroid of the ink inside a window, and how much ink there is.
struct InkBlob {
    int count = 0;
    cv::Point2d centroid;
};

InkBlob InkIn(const cv::Mat& image, cv::Rect window) {
    window &= cv::Rect(0, 0, image.cols, image.rows);
    InkBlob blob;
    double sx = 0.0;
    double sy = 0.0;
    for (int y = window.y; y < window.br().y; ++y) {
        for (int x = window.x; x < window.br().x; ++x) {
            if (image.at<unsigned char>(y, x) < 128) {
                ++blob.count;
                sx += x;
                sy += y;
            }
        }
    }
    if (blob.count > 0) blob.centroid = cv::Point2d(sx / blob.count, sy / blob.count);
    return blob;
}

// Where a point of the page lands after a counter-clockwise turn by angleDegrees (y downwards on
// screen) about the page centre, in an image whose centre is the turned page's centre.
cv::Point2d TurnedPosition(cv::Point2d point, cv::Size page, double angleDegrees, cv::Size result) {
    const double a = angleDegrees / 180.0 * kPi;
    const double dx = point.x - page.width / 2.0;
    const double dy = point.y - page.height / 2.0;
    return cv::Point2d(result.width / 2.0 + dx * std::cos(a) + dy * std::sin(a),
                       result.height / 2.0 - dx * std::sin(a) + dy * std::cos(a));
}

// The documented extent of a page turned with expand: truncate(cols |cos| + rows |sin|) by
// truncate(cols |sin| + rows |cos|), in single precision.
cv::Size TurnedExtent(cv::Size page, float angleDegrees) {
    const float a = static_cast<float>(angleDegrees / 180.0 * kPi);
    const float s = std::fabs(std::sin(a));
    const float c = std::fabs(std::cos(a));
    return cv::Size(static_cast<int>(page.width * c + page.height * s),
                    static_cast<int>(page.width * s + page.height * c));
}

// ---------------------------------------------------------------------------------------------
// RotateImage
// ---------------------------------------------------------------------------------------------

TEST(CommonGeometryRotate, EmptyImageGivesEmptyImage) {
    EXPECT_TRUE(CImageAlgorithmCommon::RotateImage(cv::Mat(), 30.0f, false).empty());
    EXPECT_TRUE(CImageAlgorithmCommon::RotateImage(cv::Mat(0, 10, CV_8UC1), 30.0f, true).empty());
}

TEST(CommonGeometryRotate, NonFiniteAngleGivesEmptyImage) {
    // No rotation matrix and no turned extent exist for such an angle (the extent would be a
    // conversion of NaN to int): it is answered like bad input.
    const cv::Mat page = PatternImage(30, 40);
    for (float angle : {std::nanf(""), INFINITY, -INFINITY}) {
        for (bool expand : {false, true}) {
            EXPECT_TRUE(CImageAlgorithmCommon::RotateImage(page, angle, expand).empty())
                << "angle " << angle << " expand " << expand;
        }
    }
}

TEST(CommonGeometryRotate, ZeroDegreesWithoutExpandIsAnEqualCopy) {
    for (int type : {CV_8UC1, CV_8UC3}) {
        const cv::Mat input = PatternImage(120, 170, type);
        const cv::Mat result = CImageAlgorithmCommon::RotateImage(input, 0.0f, false);
        ASSERT_EQ(result.size(), input.size());
        ASSERT_EQ(result.type(), input.type());
        EXPECT_EQ(cv::norm(result, input, cv::NORM_INF), 0.0) << "type " << type;
        EXPECT_NE(result.data, input.data) << "a copy, not the input's pixels";
    }
}

TEST(CommonGeometryRotate, QuarterTurnWithExpandSwapsWidthAndHeight) {
    struct Case {
        int rows, cols;
        float angle;
    };
    const Case cases[] = {{300, 200, 90.0f}, {201, 120, 90.0f}, {120, 331, -90.0f}, {250, 400, 270.0f}};
    for (const auto& c : cases) {
        const cv::Mat result =
            CImageAlgorithmCommon::RotateImage(PatternImage(c.rows, c.cols), c.angle, true);
        const std::string name =
            std::to_string(c.rows) + "x" + std::to_string(c.cols) + " at " + std::to_string(c.angle);
        EXPECT_LE(std::abs(result.cols - c.rows), 1) << name;
        EXPECT_LE(std::abs(result.rows - c.cols), 1) << name;
    }
}

TEST(CommonGeometryRotate, BinaryImageStaysBinary) {
    cv::Mat grey(300, 400, CV_8UC1, cv::Scalar(255));
    cv::rectangle(grey, cv::Rect(50, 60, 120, 40), cv::Scalar(0), cv::FILLED);
    cv::circle(grey, cv::Point(280, 190), 55, cv::Scalar(0), 7);
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    for (const cv::Mat& input : {grey, colour}) {
        for (float angle : {17.0f, -33.5f}) {
            for (bool expand : {false, true}) {
                const cv::Mat result = CImageAlgorithmCommon::RotateImage(input, angle, expand);
                ASSERT_FALSE(result.empty());
                EXPECT_TRUE(CImageAlgorithmCommon::IsBinaryImage(result))
                    << input.channels() << " channels, angle " << angle << ", expand " << expand;
            }
        }
    }
}

TEST(CommonGeometryRotate, PositiveAngleTurnsContentCounterClockwiseOnScreen) {
    // A dot right of the centre goes up for +90 degrees and down for -90 degrees.
    cv::Mat page(201, 201, CV_8UC1, cv::Scalar(255));
    cv::rectangle(page, cv::Rect(159, 99, 3, 3), cv::Scalar(0), cv::FILLED);  // centred on (160, 100)
    struct Case {
        float angle;
        bool expand;
        cv::Point expected;
    };
    const Case cases[] = {{90.0f, false, {100, 40}},
                          {-90.0f, false, {100, 160}},
                          {90.0f, true, {100, 40}},
                          {180.0f, false, {40, 100}}};
    for (const auto& c : cases) {
        const cv::Mat result = CImageAlgorithmCommon::RotateImage(page, c.angle, c.expand);
        const InkBlob dot = InkIn(result, cv::Rect(0, 0, result.cols, result.rows));
        ASSERT_GT(dot.count, 0) << c.angle;
        EXPECT_NEAR(dot.centroid.x, c.expected.x, 1.0) << "angle " << c.angle << " expand " << c.expand;
        EXPECT_NEAR(dot.centroid.y, c.expected.y, 1.0) << "angle " << c.angle << " expand " << c.expand;
    }
}

TEST(CommonGeometryRotate, TurningBackRestoresATextPage) {
    testpages::TextPageOptions options;
    options.rows = 1200;
    options.cols = 900;
    options.marginLeft = options.marginRight = 120;
    options.marginTop = options.marginBottom = 120;
    options.fontScale = 1.0;
    options.thickness = 2;
    options.lineSpacing = 45;
    const cv::Mat page = testpages::DrawTextPage(options);
    for (float angle : {4.0f, 11.5f}) {
        const cv::Mat turned = CImageAlgorithmCommon::RotateImage(page, angle, false);
        const cv::Mat back = CImageAlgorithmCommon::RotateImage(turned, -angle, false);
        ASSERT_EQ(back.size(), page.size());
        // The text block lies well inside the frame, so nothing of it was cut off on the way.
        cv::Mat difference;
        cv::absdiff(back, page, difference);
        const int strongDifferences = cv::countNonZero(difference > 128);
        EXPECT_LT(strongDifferences, InkCount(page) / 20) << "angle " << angle;
        EXPECT_LT(cv::mean(difference)[0], 6.0) << "angle " << angle;
        EXPECT_NEAR(InkCount(back), InkCount(page), InkCount(page) * 0.1) << "angle " << angle;
    }
}

TEST(CommonGeometryRotate, ExpandKeepsTheWholePageOnWhite) {
    // Marks near the four corners must all be found where the turn puts them, the corners of the
    // result outside the turned page must be white, and no ink may appear from outside the page.
    struct Case {
        const char* name;
        int rows, cols;
        float angle;
    };
    const Case cases[] = {
        {"A4 portrait at 45", 3508, 2479, 45.0f},
        {"square at 45", 2000, 2000, 45.0f},
        // Turned extent 2829 exceeds the 1.414-padded side of 2828 columns.
        {"nearly square at 45", 2001, 2000, 45.0f},
        {"nearly square at -135", 2000, 2001, -135.0f},
        {"A4 landscape at 30", 2479, 3508, 30.0f},
    };
    constexpr int kInset = 40;
    constexpr int kMarkSide = 15;
    for (const auto& c : cases) {
        cv::Mat page(c.rows, c.cols, CV_8UC1, cv::Scalar(255));
        const cv::Point2d marks[] = {{kInset, kInset},
                                     {c.cols - 1.0 - kInset, kInset},
                                     {c.cols - 1.0 - kInset, c.rows - 1.0 - kInset},
                                     {kInset, c.rows - 1.0 - kInset}};
        for (const auto& m : marks) {
            const cv::Point topLeft(static_cast<int>(m.x) - kMarkSide / 2,
                                    static_cast<int>(m.y) - kMarkSide / 2);
            cv::rectangle(page, cv::Rect(topLeft, cv::Size(kMarkSide, kMarkSide)), cv::Scalar(0), cv::FILLED);
        }
        const int pageInk = InkCount(page);

        const cv::Mat result = CImageAlgorithmCommon::RotateImage(page, c.angle, true);
        ASSERT_EQ(result.size(), TurnedExtent(page.size(), c.angle)) << c.name;

        // The result is a view of the working image; when the turned extent fits the square of
        // side truncate(1.414 x long side), that square (integer halves of padding) is used.
        cv::Size whole;
        cv::Point offset;
        result.locateROI(whole, offset);
        const int side = static_cast<int>(std::max(c.rows, c.cols) * 1.414);
        const cv::Size padded(c.cols + 2 * ((side - c.cols) / 2), c.rows + 2 * ((side - c.rows) / 2));
        if (result.cols <= padded.width && result.rows <= padded.height) {
            EXPECT_EQ(whole, padded) << c.name;
        } else {
            EXPECT_GE(whole.width, result.cols) << c.name;
            EXPECT_GE(whole.height, result.rows) << c.name;
        }

        for (const auto& m : marks) {
            const cv::Point2d expected = TurnedPosition(m, page.size(), c.angle, result.size());
            const cv::Rect window(static_cast<int>(expected.x) - 20, static_cast<int>(expected.y) - 20, 41,
                                  41);
            const InkBlob blob = InkIn(result, window);
            EXPECT_NEAR(blob.count, kMarkSide * kMarkSide, kMarkSide * kMarkSide / 4)
                << c.name << ": mark at " << m << " expected near " << expected;
            EXPECT_NEAR(blob.centroid.x, expected.x, 2.0) << c.name << ": mark at " << m;
            EXPECT_NEAR(blob.centroid.y, expected.y, 2.0) << c.name << ": mark at " << m;
        }
        EXPECT_NEAR(InkCount(result), pageInk, pageInk / 10) << c.name << ": ink appeared or was lost";

        constexpr int kPatch = 8;
        const cv::Rect corners[] = {{0, 0, kPatch, kPatch},
                                    {result.cols - kPatch, 0, kPatch, kPatch},
                                    {0, result.rows - kPatch, kPatch, kPatch},
                                    {result.cols - kPatch, result.rows - kPatch, kPatch, kPatch}};
        for (const auto& patch : corners) {
            double lowest = 0.0;
            cv::minMaxLoc(result(patch), &lowest);
            EXPECT_EQ(lowest, 255.0) << c.name << ": corner patch " << patch << " is not white";
        }
    }
}

TEST(CommonGeometryRotate, TurnsAboutTheIntegerHalvesOfTheWorkingImage) {
    // The centre is (cols / 2, rows / 2) in integer halves. A half turn sends a single dot at
    // (x, y) exactly to (2 cx - x, 2 cy - y) with nearest-neighbour sampling of a binary page: on
    // an 11 x 7 page (centre (5, 3)) the dot at (1, 2) lands on (9, 4); a centre of (5.5, 3.5)
    // would put it on (10, 5). With expand the 15 x 15 working square (pads of 2 columns and 4
    // rows, centre (7, 7)) is cut back to 11 x 7 at (2, 4): the dot lands on (9, 4) again.
    cv::Mat page(7, 11, CV_8UC1, cv::Scalar(255));
    page.at<uchar>(2, 1) = 0;
    for (bool expand : {false, true}) {
        const cv::Mat result = CImageAlgorithmCommon::RotateImage(page, 180.0f, expand);
        ASSERT_EQ(result.size(), page.size()) << "expand " << expand;
        std::vector<cv::Point> ink;
        cv::findNonZero(result == 0, ink);
        ASSERT_EQ(ink.size(), 1u) << "expand " << expand;
        EXPECT_EQ(ink[0], cv::Point(9, 4)) << "expand " << expand;
    }
}

TEST(CommonGeometryRotate, ExpandPadsByReplicatingThePageEdge) {
    // Before the turn the page is padded into the working square with copies of its edge
    // pixels, and only the corners the turn uncovers are white. At 10 degrees the cut-out W' x H'
    // lies wholly inside the turned working square, so a uniform grey page stays uniform; a
    // white padding would show as white corners.
    const cv::Mat page(60, 80, CV_8UC1, cv::Scalar(100));
    const cv::Mat result = CImageAlgorithmCommon::RotateImage(page, 10.0f, true);
    ASSERT_EQ(result.size(), cv::Size(89, 72));
    EXPECT_EQ(cv::countNonZero(result != 100), 0);

    // Without expand nothing is padded: the uncovered corners are white.
    const cv::Mat unexpanded = CImageAlgorithmCommon::RotateImage(page, 10.0f, false);
    EXPECT_EQ(unexpanded.at<uchar>(0, 0), 255);
    EXPECT_EQ(unexpanded.at<uchar>(30, 40), 100);
}

// ---------------------------------------------------------------------------------------------
// TranslateImage
// ---------------------------------------------------------------------------------------------

// Expected sample of a translated image at (x, y): the input's sample it came from, or white.
cv::Vec3b ExpectedShifted(const cv::Mat& input, int x, int y, int dx, int dy, bool expand) {
    const int sx = expand ? x - std::max(dx, 0) : x - dx;
    const int sy = expand ? y - std::max(dy, 0) : y - dy;
    if (sx < 0 || sy < 0 || sx >= input.cols || sy >= input.rows) return cv::Vec3b(255, 255, 255);
    if (input.channels() == 1) {
        const unsigned char v = input.at<unsigned char>(sy, sx);
        return cv::Vec3b(v, v, v);
    }
    return input.at<cv::Vec3b>(sy, sx);
}

TEST(CommonGeometryTranslate, MovesContentOntoWhiteCanvas) {
    struct Case {
        int dx, dy;
        bool expand;
        int type;
    };
    const Case cases[] = {{10, -5, false, CV_8UC1}, {10, -5, true, CV_8UC1}, {-7, 3, false, CV_8UC1},
                          {-7, 3, true, CV_8UC1},   {0, 0, false, CV_8UC1},  {0, 0, true, CV_8UC1},
                          {10, -5, false, CV_8UC3}, {-7, 3, true, CV_8UC3},  {60, 0, true, CV_8UC1}};
    for (const auto& c : cases) {
        const cv::Mat input = PatternImage(40, 60, c.type);
        const cv::Mat result = CImageAlgorithmCommon::TranslateImage(input, c.dx, c.dy, c.expand);
        const std::string name = "dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy) +
                                 (c.expand ? " expand" : "") + " channels " +
                                 std::to_string(input.channels());
        const cv::Size expectedSize =
            c.expand ? cv::Size(60 + std::abs(c.dx), 40 + std::abs(c.dy)) : cv::Size(60, 40);
        ASSERT_EQ(result.size(), expectedSize) << name;
        ASSERT_EQ(result.type(), input.type()) << name;
        EXPECT_NE(result.data, input.data) << name;
        int mismatches = 0;
        for (int y = 0; y < result.rows; ++y) {
            for (int x = 0; x < result.cols; ++x) {
                const cv::Vec3b expected = ExpectedShifted(input, x, y, c.dx, c.dy, c.expand);
                const cv::Vec3b actual = input.channels() == 1
                                             ? cv::Vec3b::all(result.at<unsigned char>(y, x))
                                             : result.at<cv::Vec3b>(y, x);
                if (actual != expected) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST(CommonGeometryTranslate, TenRightFiveUpLeavesWhiteLeftColumnsAndBottomRows) {
    const cv::Mat input = PatternImage(40, 60);
    const cv::Mat result = CImageAlgorithmCommon::TranslateImage(input, 10, -5, false);
    ASSERT_EQ(result.size(), input.size());
    EXPECT_EQ(cv::countNonZero(result(cv::Rect(0, 0, 10, 40)) != 255), 0);
    EXPECT_EQ(cv::countNonZero(result(cv::Rect(0, 35, 60, 5)) != 255), 0);
    EXPECT_EQ(cv::norm(result(cv::Rect(10, 0, 50, 35)), input(cv::Rect(0, 5, 50, 35)), cv::NORM_INF), 0.0);

    const cv::Mat expanded = CImageAlgorithmCommon::TranslateImage(input, 10, -5, true);
    ASSERT_EQ(expanded.size(), cv::Size(70, 45));
    EXPECT_EQ(cv::norm(expanded(cv::Rect(10, 0, 60, 40)), input, cv::NORM_INF), 0.0) << "nothing lost";
}

TEST(CommonGeometryTranslate, NothingLeftReturnsTheInputItself) {
    const cv::Mat input = PatternImage(40, 60);
    const int shifts[][2] = {{60, 0}, {-60, 0}, {0, 40}, {0, -41}, {100, -100}};
    for (const auto& s : shifts) {
        const cv::Mat result = CImageAlgorithmCommon::TranslateImage(input, s[0], s[1], false);
        EXPECT_EQ(result.data, input.data) << "dx " << s[0] << " dy " << s[1];
        EXPECT_EQ(result.size(), input.size());
    }
    const cv::Mat empty;
    EXPECT_TRUE(CImageAlgorithmCommon::TranslateImage(empty, 3, 3, true).empty());
}

// ---------------------------------------------------------------------------------------------
// GetSafeRectOfImage
// ---------------------------------------------------------------------------------------------

TEST(CommonGeometrySafeRect, ClipsToTheImage) {
    struct Case {
        const char* name;
        cv::Rect rect;
        cv::Size size;
        cv::Rect expected;
    };
    const Case cases[] = {
        {"overhanging all sides", {-5, -5, 100, 100}, {50, 50}, {0, 0, 49, 49}},
        {"inside", {10, 10, 20, 20}, {50, 50}, {10, 10, 20, 20}},
        {"zero width", {10, 10, 0, 20}, {50, 50}, {0, 0, 0, 0}},
        {"negative height", {10, 10, 5, -1}, {50, 50}, {0, 0, 0, 0}},
        {"empty image", {10, 10, 5, 5}, {0, 50}, {0, 0, 0, 0}},
        // Reaching the right edge stops one pixel short of it.
        {"reaching the right edge", {40, 0, 10, 10}, {50, 50}, {40, 0, 9, 10}},
        // The width is not reduced when x was negative.
        {"negative x inside", {-5, 0, 20, 20}, {50, 50}, {0, 0, 20, 20}},
        // Starting beyond the right edge leaves no width: callers treat it as empty.
        {"starting beyond the right edge", {60, 10, 10, 10}, {50, 50}, {60, 10, -11, 10}},
        {"starting beyond the bottom edge", {10, 50, 10, 10}, {50, 50}, {10, 50, 10, -1}},
    };
    for (const auto& c : cases) {
        cv::Rect rect = c.rect;
        cv::Size size = c.size;
        EXPECT_EQ(CImageAlgorithmCommon::GetSafeRectOfImage(rect, size), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// GetCrossPoint, GetPointDistance, IsConvexQuadrilateral
// ---------------------------------------------------------------------------------------------

TEST(CommonGeometryCrossPoint, CrossingOfTheInfiniteLines) {
    struct Case {
        const char* name;
        Segment a, b;
        bool found;
        cv::Point2f expected;
    };
    const Case cases[] = {
        {"horizontal and vertical", {0, 0, 10, 0}, {5, -5, 5, 5}, true, {5, 0}},
        {"only the first vertical", {5, -5, 5, 5}, {2, 2, 12, 12}, true, {5, 5}},
        {"only the second vertical", {2, 4, 12, 14}, {3, 0, 3, 9}, true, {3, 5}},
        {"two diagonals", {0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
        {"beyond the segments", {0, 0, 100, 50}, {0, 100, 100, 0}, true, {200.0f / 3.0f, 100.0f / 3.0f}},
        {"slopes 1 and 1.02", {0, 0, 100, 100}, {0, 0, 100, 102}, true, {0, 0}},
        {"slopes 1.000 and 1.005", {0, 0, 1000, 1000}, {0, 10, 1000, 1015}, false, {}},
        {"equal slopes", {0, 0, 10, 5}, {0, 3, 20, 13}, false, {}},
        {"both vertical", {3, 0, 3, 10}, {7, 0, 7, 10}, false, {}},
    };
    for (const auto& c : cases) {
        Segment a = c.a;
        Segment b = c.b;
        const cv::Point2f untouched(-1234.5f, 987.25f);
        cv::Point2f point = untouched;
        EXPECT_EQ(CImageAlgorithmCommon::GetCrossPoint(a, b, point), c.found) << c.name;
        if (c.found) {
            EXPECT_NEAR(point.x, c.expected.x, 1e-3) << c.name;
            EXPECT_NEAR(point.y, c.expected.y, 1e-3) << c.name;
        } else {
            EXPECT_EQ(point, untouched) << c.name << ": output must stay untouched";
        }
    }
}

TEST(CommonGeometryPointDistance, EuclideanDistance) {
    struct Case {
        cv::Point2f a, b;
        float expected;
    };
    const Case cases[] = {{{0, 0}, {3, 4}, 5.0f}, {{1, 1}, {-2, -3}, 5.0f}, {{7.5f, 2}, {7.5f, 2}, 0.0f}};
    for (const auto& c : cases) {
        cv::Point2f a = c.a;
        cv::Point2f b = c.b;
        EXPECT_FLOAT_EQ(CImageAlgorithmCommon::GetPointDistance(a, b), c.expected) << c.a << " " << c.b;
    }
}

TEST(CommonGeometryConvex, StrictlyConvexFourCorners) {
    using Corners = std::vector<cv::Point2f>;
    struct Case {
        const char* name;
        Corners corners;
        bool convex;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"square clockwise on paper", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true},
        {"skewed page", {{12, 5}, {2480, 40}, {2450, 3500}, {-10, 3460}}, true},
        {"crossed order", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
        {"dart (one corner inside)", {{0, 0}, {10, 0}, {3, 3}, {0, 10}}, false},
        {"three corners in a line", {{0, 0}, {5, 0}, {10, 0}, {5, 10}}, false},
        {"corner on a diagonal", {{0, 0}, {5, 5}, {10, 10}, {0, 10}}, false},
        {"corner on the other diagonal", {{0, 0}, {10, 0}, {5, 5}, {0, 10}}, false},
        {"three points", {{0, 0}, {10, 0}, {10, 10}}, false},
        {"five points", {{0, 0}, {10, 0}, {12, 5}, {10, 10}, {0, 10}}, false},
        {"no points", {}, false},
    };
    for (const auto& c : cases) {
        Corners corners = c.corners;
        EXPECT_EQ(CImageAlgorithmCommon::IsConvexQuadrilateral(corners), c.convex) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Segment angle and MergeParallelAndClosedLines
// ---------------------------------------------------------------------------------------------

TEST(CommonGeometrySegmentAngle, WholeDegreesWithVerticalAsNinety) {
    struct Case {
        Segment segment;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 0}, 0},    {{10, 0, 0, 0}, 0},      {{0, 0, 10, 10}, 45},   {{0, 10, 10, 0}, -45},
        {{0, 0, 1000, 17}, 1}, {{0, 0, 1000, 8}, 0},    {{3, 0, 3, 50}, 90},    {{3, 50, 3, 0}, 90},
        {{5, 5, 5, 5}, 90},    {{0, 0, 1, 100}, 89},    {{0, 0, -1, 100}, -89}, {{0, 0, 1, -100000}, -90},
        {{0, 0, 1000, 70}, 4}, {{0, 0, 100, -36}, -20},
    };
    for (const auto& c : cases) EXPECT_EQ(algorithm::SegmentAngleDegrees(c.segment), c.expected) << c.segment;
}

TEST(CommonGeometryMerge, MergesNearlyCollinearSegmentsOfOneDirection) {
    struct Case {
        const char* name;
        Segments input;
        float limit;
        int tolerance;
        Segments expected;
    };
    const float kNaN = std::nanf("");
    const Case cases[] = {
        {"two horizontal pieces within 5", {{0, 0, 50, 0}, {60, 1, 120, 1}}, 5.0f, 2, {{0, 0, 120, 1}}},
        {"two horizontal pieces, limit 1",
         {{0, 0, 50, 0}, {60, 1, 120, 1}},
         1.0f,
         2,
         {{0, 0, 50, 0}, {60, 1, 120, 1}}},
        {"limit not a number merges nothing",
         {{0, 0, 50, 0}, {60, 1, 120, 1}},
         kNaN,
         2,
         {{0, 0, 50, 0}, {60, 1, 120, 1}}},
        {"single segment", {{3, 4, 50, 60}}, 5.0f, 2, {{3, 4, 50, 60}}},
        {"no segment", {}, 5.0f, 2, {}},
        // Angles 0 and 1 share a bucket only with a tolerance of at least 1.
        {"tolerance 1 joins angles 0 and 1", {{0, 0, 100, 0}, {110, 1, 210, 3}}, 5.0f, 1, {{0, 0, 210, 3}}},
        {"tolerance 0 keeps angles 0 and 1 apart",
         {{0, 0, 100, 0}, {110, 1, 210, 3}},
         5.0f,
         0,
         {{0, 0, 100, 0}, {110, 1, 210, 3}}},
        {"negative tolerance counts as 0",
         {{0, 0, 100, 0}, {110, 1, 210, 3}},
         5.0f,
         -1,
         {{0, 0, 100, 0}, {110, 1, 210, 3}}},
        // Output walks the buckets in ascending angle: -20, 0, 10.
        {"buckets in ascending angle",
         {{0, 0, 100, 17}, {0, 500, 100, 500}, {0, 1000, 100, 964}},
         5.0f,
         0,
         {{0, 1000, 100, 964}, {0, 500, 100, 500}, {0, 0, 100, 17}}},
        // Angle 2 with buckets 0 and 4 present: 3, 1, then 4 is found before 0.
        {"bucket A + i tried before A - i",
         {{0, 0, 100, 0}, {0, 1000, 1000, 1070}, {0, 2000, 1000, 2035}},
         5.0f,
         2,
         {{0, 0, 100, 0}, {0, 1000, 1000, 1070}, {0, 2000, 1000, 2035}}},
        // The third piece is near the second but 6 pixels from the seed's line: it stays out.
        {"grouping is not transitive",
         {{0, 0, 100, 0}, {110, 3, 200, 3}, {210, 6, 300, 6}},
         5.0f,
         0,
         {{0, 0, 200, 3}, {210, 6, 300, 6}}},
        // The first segment's start lies on the second one's line, not the other way round: the
        // second seeds the group and the earlier segment joins it.
        {"an earlier segment joins a later seed",
         {{0, 0, 50, 0}, {100, 9, 200, 18}},
         5.0f,
         5,
         {{0, 0, 200, 18}}},
        {"groups come before ungrouped segments",
         {{0, 100, 100, 100}, {0, 0, 100, 0}, {110, 2, 200, 2}},
         5.0f,
         0,
         {{0, 0, 200, 2}, {0, 100, 100, 100}}},
        {"vertical pair", {{0, 0, 0, 100}, {2, 110, 2, 200}}, 5.0f, 0, {{0, 0, 2, 200}}},
        // Endpoints equally far from the centre: the earliest member's win.
        {"tie goes to the earliest member", {{0, 1, 100, 1}, {0, -1, 100, -1}}, 5.0f, 0, {{0, 1, 100, 1}}},
        {"tie goes to the earliest member, reversed",
         {{0, -1, 100, -1}, {0, 1, 100, 1}},
         5.0f,
         0,
         {{0, -1, 100, -1}}},
        // The first segment joins the second one's group; their first endpoints are equally far
        // from the centre, and the first segment is the earlier in the bucket although it is not
        // the seed.
        {"tie goes to the earliest member, not the seed",
         {{-12, -2, 12, -12}, {11, -15, 4, -12}},
         3.0f,
         0,
         {{-12, -2, 12, -12}}},
        // A point has no line to be near to.
        {"zero-length segments", {{5, 5, 5, 5}, {5, 5, 5, 5}}, 5.0f, 0, {{5, 5, 5, 5}, {5, 5, 5, 5}}},
    };
    for (const auto& c : cases) {
        Segments lines = c.input;
        CImageAlgorithmCommon::MergeParallelAndClosedLines(lines, c.limit, c.tolerance);
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// sedt2ds
// ---------------------------------------------------------------------------------------------

std::vector<int> RowDistances(const std::vector<unsigned char>& row) {
    cv::Mat src(1, static_cast<int>(row.size()), CV_8UC1);
    for (size_t i = 0; i < row.size(); ++i) src.at<unsigned char>(0, static_cast<int>(i)) = row[i];
    cv::Mat dst(1, src.cols, CV_32SC1, cv::Scalar(-7));
    CImageAlgorithmCommon::sedt2ds(src, dst, 1, src.cols);
    return std::vector<int>(dst.begin<int>(), dst.end<int>());
}

TEST(CommonGeometrySedt, DistanceToTheNearestChangeAlongTheRow) {
    constexpr int kNone = INT_MAX;
    struct Case {
        const char* name;
        std::vector<unsigned char> row;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"one change", {0, 0, 0, 255, 255, 255}, {2, 1, 0, 0, 0, 0}},
        {"uniform row", {7, 7, 7, 7}, {kNone, kNone, kNone, kNone}},
        {"uniform ink row", {255, 255, 255}, {kNone, kNone, kNone}},
        {"one sample", {0}, {kNone}},
        {"ink at the end", {0, 0, 0, 0, 255}, {3, 2, 1, 0, 0}},
        // Changes at 1, 2, 6, 7; position 4 lies midway between 2 and 6.
        {"several changes", {0, 0, 255, 0, 0, 0, 0, 255, 0, 0}, {1, 0, 0, 1, 2, 1, 0, 0, 1, 2}},
        // Changes at 0 and 5; positions up to 2 belong to 0, from 3 on to 5.
        {"odd gap", {9, 0, 0, 0, 0, 0, 9, 9, 9}, {0, 1, 2, 2, 1, 0, 1, 2, 3}},
        {"every sample changes", {10, 20, 30}, {0, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(RowDistances(c.row), c.expected) << c.name;
}

TEST(CommonGeometrySedt, RowsAreIndependent) {
    // The last sample of row 0 differs from the first of row 1; that is not a change.
    const unsigned char samples[] = {0, 255, 0, 0, 5, 5, 5, 5};
    cv::Mat src(2, 4, CV_8UC1, const_cast<unsigned char*>(samples));
    cv::Mat dst(2, 4, CV_32SC1, cv::Scalar(-7));
    CImageAlgorithmCommon::sedt2ds(src, dst, 2, 4);
    const std::vector<int> values(dst.begin<int>(), dst.end<int>());
    EXPECT_EQ(values, (std::vector<int>{0, 0, 1, 2, INT_MAX, INT_MAX, INT_MAX, INT_MAX}));
}

TEST(CommonGeometrySedt, BadSizesLeaveTheDestinationUntouched) {
    cv::Mat src(3, 5, CV_8UC1, cv::Scalar(0));
    src.at<unsigned char>(1, 2) = 255;
    struct Case {
        const char* name;
        int rows, cols;
        cv::Mat dst;
    };
    const Case cases[] = {
        {"zero rows", 0, 5, cv::Mat(3, 5, CV_32SC1, cv::Scalar(-7))},
        {"negative rows", -1, 5, cv::Mat(3, 5, CV_32SC1, cv::Scalar(-7))},
        {"zero columns", 3, 0, cv::Mat(3, 5, CV_32SC1, cv::Scalar(-7))},
        {"destination too small", 3, 5, cv::Mat(2, 5, CV_32SC1, cv::Scalar(-7))},
        {"source too small", 4, 5, cv::Mat(4, 5, CV_32SC1, cv::Scalar(-7))},
        {"destination not 32-bit", 3, 5, cv::Mat(3, 5, CV_32FC1, cv::Scalar(-7))},
    };
    for (const auto& c : cases) {
        cv::Mat dst = c.dst.clone();
        CImageAlgorithmCommon::sedt2ds(src, dst, c.rows, c.cols);
        EXPECT_EQ(cv::norm(dst, c.dst, cv::NORM_INF), 0.0) << c.name;
    }
    // Fewer rows than the images hold: only those rows are written.
    cv::Mat dst(3, 5, CV_32SC1, cv::Scalar(-7));
    CImageAlgorithmCommon::sedt2ds(src, dst, 1, 5);
    EXPECT_EQ(dst.at<int>(0, 0), INT_MAX);
    EXPECT_EQ(dst.at<int>(1, 0), -7);
}

}  // namespace
