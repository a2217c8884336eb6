// The margin searches blur and grow their masks in the margin band only, the content box being
// known in advance: the result must be the whole page's filter with the box painted afterwards,
// for boxes anywhere (touching the sides, covering the page, empty, partly outside), filters of
// every reach the searches use, and pages smaller than the reach.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <random>
#include <string>
#include <vector>

#include "removal/detail/DarkMasks.h"
#include "removal/detail/OutsideBoxFilter.h"

namespace {

cv::Mat RandomPage(std::mt19937& random, int rows, int cols, bool sparse) {
    cv::Mat page(rows, cols, CV_8UC1);
    cv::randu(page, 0, 256);
    if (sparse) {
        // A few dark specks on white, as a margin band holds them.
        cv::Mat specks;
        cv::threshold(page, specks, 250, 255, cv::THRESH_BINARY_INV);
        page = specks;
    }
    std::uniform_int_distribution<int> x(0, cols - 1), y(0, rows - 1);
    for (int i = 0; i < 6; ++i)
        cv::line(page, cv::Point(x(random), y(random)), cv::Point(x(random), y(random)), cv::Scalar(0), 2);
    return page;
}

std::vector<cv::Rect> BoxesFor(std::mt19937& random, const cv::Size& size) {
    std::vector<cv::Rect> boxes = {
        cv::Rect(size.width / 10, size.height / 10, size.width * 8 / 10, size.height * 8 / 10),
        cv::Rect(0, 0, size.width, size.height),                   // the whole page
        cv::Rect(),                                                // nothing known
        cv::Rect(0, 3, size.width / 2, size.height - 3),           // on the left, top and bottom sides
        cv::Rect(size.width / 2, 0, size.width, size.height / 3),  // partly outside
        cv::Rect(size.width - 1, size.height - 1, 1, 1),           // one corner pixel
    };
    std::uniform_int_distribution<int> x(0, size.width - 1), y(0, size.height - 1);
    for (int i = 0; i < 4; ++i) {
        const int left = x(random), top = y(random);
        boxes.emplace_back(left, top, std::uniform_int_distribution<int>(1, size.width - left)(random),
                           std::uniform_int_distribution<int>(1, size.height - top)(random));
    }
    return boxes;
}

struct Case {
    int rows;
    int cols;
    bool sparse;
};

TEST(OutsideBoxFilter, EqualsTheWholePagesFilterWithTheBoxPainted) {
    std::mt19937 random(17);
    const std::vector<Case> cases = {{300, 220, false}, {300, 220, true}, {91, 403, true},
                                     {12, 9, false},    {3, 40, true},    {1, 1, false}};
    for (const Case& c : cases) {
        const cv::Mat page = RandomPage(random, c.rows, c.cols, c.sparse);
        for (const cv::Rect& box : BoxesFor(random, page.size())) {
            const std::string where = std::to_string(c.rows) + " x " + std::to_string(c.cols) + ", box " +
                                      std::to_string(box.x) + "," + std::to_string(box.y) + " " +
                                      std::to_string(box.width) + " x " + std::to_string(box.height);
            const cv::Rect inside = box & cv::Rect(0, 0, page.cols, page.rows);

            // The mark search's blur: the box is painted black afterwards.
            cv::Mat blurred, expected;
            const auto blur = [](const cv::Mat& in, cv::Mat& out) {
                cv::GaussianBlur(in, out, cv::Size(3, 3), 0.0);
            };
            algorithm::FilterOutsideBox(page, box, 1, blur, 0, blurred);
            cv::GaussianBlur(page, expected, cv::Size(3, 3), 0.0);
            expected(inside).setTo(0);
            ASSERT_EQ(cv::countNonZero(blurred != expected), 0) << "blur, " << where;
            EXPECT_NE(blurred.data, page.data);

            // The near-dark mask of a dark image whose box is all dark: set in the whole box.
            cv::Mat dark;
            algorithm::MakeDarkImage(page, 200, dark);
            dark(inside).setTo(255);
            for (int distance : {1, 2, 5, 8, 13}) {
                cv::Mat grown, plain;
                algorithm::FilterOutsideBox(
                    dark, box, distance - 1,
                    [distance](const cv::Mat& in, cv::Mat& out) {
                        algorithm::MakeNearDarkMask(in, distance, out);
                    },
                    255, grown);
                algorithm::MakeNearDarkMask(dark, distance, plain);
                ASSERT_EQ(cv::countNonZero(grown != plain), 0) << "distance " << distance << ", " << where;
            }
        }
    }
}

}  // namespace
