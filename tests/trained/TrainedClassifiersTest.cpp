// The trained page classifiers: the page-number classifier picks a number printed in a corner over
// the words of the text that the corner search also proposes there.

#include <gtest/gtest.h>

#include <Algorithm.h>

#include "TestPages.h"
#include "TrainedPages.h"

namespace {

using trainedpages::Bgr;

TEST(TrainedPageNumber, PrefersTheNumberInTheCornerOverWordsOfTheText) {
    // The text's last lines reach into both bottom corners, so their words are candidates too.
    const cv::Mat page = Bgr(testpages::DrawTextPageAtDpi(300));
    const cv::Rect none(-1, -1, 0, 0);
    cv::Rect found = none;

    struct Corner {
        const char* name;
        cv::Point origin;  // baseline start of the number
    };
    for (const Corner& corner : {Corner{"bottom right", {2150, 3380}}, Corner{"bottom left", {180, 3380}}}) {
        cv::Mat numbered = page.clone();
        cv::putText(numbered, "217", corner.origin, cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar::all(0), 4);
        const cv::Rect printed(corner.origin.x, corner.origin.y - 40, 110, 45);
        found = none;
        ASSERT_TRUE(CImageRecognizeTool::RecognizePageNum(numbered, found));
        EXPECT_GT((found & printed).area(), printed.area() / 2) << corner.name << ": found " << found;
    }
}

}  // namespace
