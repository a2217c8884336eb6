// The speckle search takes its groups from the runs of the group mask and counts edges only
// when a group can use them, in a window around the group. Both shortcuts must leave the findings as the
// plain route finds them: every pixel labelled by OpenCV, the edges of the whole page counted in every group.
// The plain route is written out here from the same rules and compared on generated pages, drawn marks of
// every rule group and random images.

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Algorithm.h"
#include "SamplePages.h"
#include "TestPages.h"
#include "internal/GreyLevels.h"
#include "internal/PageScale.h"
#include "internal/RowGrouping.h"
#include "removal/detail/SpeckleEdgeCounter.h"
#include "removal/detail/SpeckleRules.h"

namespace {

constexpr int kRowGap = 20;

// What the plain route saw, so that the comparison is known not to be vacuous.
struct PlainTally {
    int groupsWithEdges = 0;     // groups for which a rule reads the edge count
    int groupsWithoutEdges = 0;  // groups judged without it
    int findings = 0;
};

std::vector<cv::Rect> PlainSpeckles(const cv::Mat& image, PlainTally& tally) {
    const double light = algorithm::kPaperWhiteLevel;
    const float factor = algorithm::kReferenceLongSide / static_cast<float>(std::max(image.rows, image.cols));
    const algorithm::SpecklePlanes planes = algorithm::MakeSpecklePlanes(image, factor, light);
    const cv::Mat edges = algorithm::SpeckleEdges(planes.blurred);
    cv::Mat group;
    algorithm::GroupDarkAlongRows(planes.blurred, algorithm::DarkLevelBelowPaperThreshold(light), kRowGap,
                                  group);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(group, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> found;
    for (int label = 1; label < count; ++label) {
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (area > algorithm::kMaxSpeckleGroupArea) continue;
        const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                           stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        algorithm::GroupMeasures m = algorithm::MeasureGroup(planes.dark, box, area);
        m.edgeCount = algorithm::CountEdges(edges, box);
        const bool needsEdges = algorithm::NeedsEdgeCount(m);
        (needsEdges ? tally.groupsWithEdges : tally.groupsWithoutEdges) += 1;
        if (!needsEdges) {
            // Neither edge rule may hold for such a group, whatever its edge count.
            for (int edgesInBox : {0, 1, m.edgeCount, m.darkCount / 8, m.area, 4 * m.area}) {
                algorithm::GroupMeasures probe = m;
                probe.edgeCount = edgesInBox;
                EXPECT_FALSE(algorithm::IsSolidBlot(probe)) << box << " with " << edgesInBox << " edges";
                EXPECT_FALSE(algorithm::IsFaintSmudge(planes, probe))
                    << box << " with " << edgesInBox << " edges";
            }
        }
        if (algorithm::IsSolidBlot(m)) found.push_back(box);
        if (algorithm::IsSparseLineMark(m))
            found.push_back(box);
        else if (algorithm::IsIsolatedDot(planes, m))
            found.push_back(box);
        if (algorithm::IsFaintSmudge(planes, m)) found.push_back(box);
    }
    for (cv::Rect& box : found) box = algorithm::SpeckleToInputCoordinates(box, factor);
    tally.findings += static_cast<int>(found.size());
    return found;
}

void ExpectSameAsPlainRoute(const cv::Mat& page, const std::string& name, PlainTally& tally) {
    SCOPED_TRACE(name);
    cv::Mat input = page.clone();
    CImageAlgorithmDespeckle despeckle;
    ASSERT_TRUE(despeckle.Excute(input));
    EXPECT_EQ(despeckle.GetSpeckleRegions(), PlainSpeckles(page, tally));
}

// A page of random size with random marks of every kind the rules tell apart: filled and open
// shapes, strokes, dots, grey smudges, text, and sensor noise over all of it.
cv::Mat RandomMarksPage(std::mt19937& random, int channels) {
    std::uniform_int_distribution<int> side(300, 1400);
    const int rows = side(random), cols = side(random);
    cv::Mat page(rows, cols, CV_8UC1, cv::Scalar(255));
    std::uniform_int_distribution<int> x(0, cols - 1), y(0, rows - 1), size(1, std::max(2, rows / 6));
    std::uniform_int_distribution<int> grey(0, 200), kind(0, 5), thickness(1, 4);
    const int marks = std::uniform_int_distribution<int>(5, 40)(random);
    for (int i = 0; i < marks; ++i) {
        const cv::Point at(x(random), y(random));
        const cv::Scalar ink(grey(random));
        switch (kind(random)) {
            case 0:
                cv::rectangle(page, cv::Rect(at.x, at.y, size(random), size(random)), ink, cv::FILLED);
                break;
            case 1:
                cv::circle(page, at, size(random), ink, thickness(random));
                break;
            case 2:
                cv::circle(page, at, size(random) / 2 + 1, ink, cv::FILLED);
                break;
            case 3:
                cv::line(page, at, cv::Point(x(random), y(random)), ink, thickness(random));
                break;
            case 4:
                cv::putText(page, "Ab 12", at, cv::FONT_HERSHEY_SIMPLEX, 0.5 + size(random) / 100.0, ink,
                            thickness(random));
                break;
            default:
                cv::ellipse(page, at, cv::Size(size(random), size(random) / 3 + 1), 30.0, 0.0, 360.0, ink,
                            -1);
        }
    }
    testpages::AddSensorNoise(page, 6.0, random());
    if (channels == 3) cv::cvtColor(page, page, cv::COLOR_GRAY2BGR);
    return page;
}

TEST(DespeckleEquivalence, GeneratedPagesGiveThePlainRoutesFindings) {
    PlainTally tally;
    for (const testpages::SamplePage& sample : testpages::DrawSampleSet(100, 3))
        for (size_t i = 0; i < sample.pages.size(); ++i)
            ExpectSameAsPlainRoute(sample.pages[i], sample.name + " #" + std::to_string(i), tally);

    cv::Mat specks = testpages::DrawTextPageAtDpi(150);
    testpages::AddSpecks(specks, 60, 11);
    testpages::AddBlot(specks, cv::Rect(200, 300, 120, 90), 5);
    ExpectSameAsPlainRoute(specks, "text with specks and a blot", tally);

    // One mark per rule group on a reference page (as in the rule tests), then all together.
    cv::Mat marks(testpages::kA4Rows, testpages::kA4Cols, CV_8UC1, cv::Scalar(255));
    cv::rectangle(marks, cv::Rect(1000, 1500, 100, 100), cv::Scalar(0), cv::FILLED);
    cv::rectangle(marks, cv::Rect(300, 300, 2, 200), cv::Scalar(0), cv::FILLED);
    cv::rectangle(marks, cv::Rect(1000, 2500, 300, 3), cv::Scalar(0), cv::FILLED);
    cv::circle(marks, cv::Point(1800, 800), 80, cv::Scalar(0), 3, cv::LINE_8);
    ExpectSameAsPlainRoute(marks, "one mark per rule", tally);

    EXPECT_GT(tally.groupsWithEdges, 0);
    EXPECT_GT(tally.groupsWithoutEdges, 0);
    EXPECT_GT(tally.findings, 0);
}

TEST(DespeckleEquivalence, RandomMarkPagesGiveThePlainRoutesFindings) {
    PlainTally tally;
    std::mt19937 random(21);
    for (int i = 0; i < 24; ++i)
        ExpectSameAsPlainRoute(RandomMarksPage(random, i % 3 == 0 ? 3 : 1),
                               "random marks #" + std::to_string(i), tally);
    // Plain random samples: groups everywhere, most of them judged with edges.
    cv::RNG rng(9);
    for (int i = 0; i < 3; ++i) {
        cv::Mat noise(120 + 70 * i, 200 - 40 * i, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 150 - 40 * i, 256);
        ExpectSameAsPlainRoute(noise, "uniform noise #" + std::to_string(i), tally);
    }
    EXPECT_GT(tally.groupsWithEdges, 0);
    EXPECT_GT(tally.groupsWithoutEdges, 0);
    EXPECT_GT(tally.findings, 0);
}

// Every box's edge count from windows equals the count on the page's edges: the boxes of all
// groups of the page (what the search asks for) and random boxes, some on the page's sides. Run
// with the switch to the page's edges, without it (windows are widened as far as they go on
// pages whose weak chains run long: sensor noise, grey marks), and with first windows so narrow
// that many chains cross their unsure rings.
void ExpectWindowCountsEqualPageCounts(const cv::Mat& page, const std::string& name, std::mt19937& random,
                                       algorithm::SpeckleEdgeCounter::Routes& routes) {
    SCOPED_TRACE(name);
    const float factor = algorithm::kReferenceLongSide / static_cast<float>(std::max(page.rows, page.cols));
    const algorithm::SpecklePlanes planes =
        algorithm::MakeSpecklePlanes(page, factor, algorithm::kPaperWhiteLevel);
    const cv::Mat edges = algorithm::SpeckleEdges(planes.blurred);

    cv::Mat group, labels, stats, centroids;
    algorithm::GroupDarkAlongRows(
        planes.blurred, algorithm::DarkLevelBelowPaperThreshold(algorithm::kPaperWhiteLevel), kRowGap, group);
    const int count = cv::connectedComponentsWithStats(group, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> boxes;
    for (int label = 1; label < count && boxes.size() < 60; ++label)
        boxes.emplace_back(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                           stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
    const int cols = planes.blurred.cols, rows = planes.blurred.rows;
    std::uniform_int_distribution<int> side(1, 300);
    for (int i = 0; i < 12; ++i) {
        const int w = std::min(cols, side(random)), h = std::min(rows, side(random));
        int x = std::uniform_int_distribution<int>(0, cols - w)(random);
        int y = std::uniform_int_distribution<int>(0, rows - h)(random);
        if (i % 4 == 1) x = 0;
        if (i % 4 == 2) y = rows - h;
        if (i % 4 == 3) x = cols - w - 1 - i % 3;
        boxes.emplace_back(x, y, w, h);
    }

    struct Setting {
        bool allowWholePage;
        int firstMarginPx;
        const char* what;
    };
    for (const Setting& setting :
         {Setting{true, algorithm::SpeckleEdgeCounter::kFirstMarginPx, ""},
          Setting{false, algorithm::SpeckleEdgeCounter::kFirstMarginPx, " widening only"},
          Setting{false, 2, " narrow first window"}}) {
        algorithm::SpeckleEdgeCounter counter(planes.blurred, setting.firstMarginPx);
        counter.AllowWholePage(setting.allowWholePage);
        for (const cv::Rect& box : boxes)
            ASSERT_EQ(counter.Count(box), cv::countNonZero(edges(box))) << box << setting.what;
        routes.inFirstWindow += counter.TakenRoutes().inFirstWindow;
        routes.inWiderWindow += counter.TakenRoutes().inWiderWindow;
        routes.onWholePage += counter.TakenRoutes().onWholePage;
    }
}

TEST(DespeckleEquivalence, EdgeCountsInWindowsEqualThePagesEdges) {
    algorithm::SpeckleEdgeCounter::Routes routes;
    std::mt19937 random(5);
    for (const testpages::SamplePage& sample : testpages::DrawSampleSet(100, 2))
        ExpectWindowCountsEqualPageCounts(sample.pages.front(), sample.name, random, routes);

    // A one-bit scan: black marks on white, no grey (most chains are short and strong).
    cv::Mat scan = testpages::DrawTextPageAtDpi(150);
    testpages::AddSpecks(scan, 80, 3);
    testpages::AddBlot(scan, cv::Rect(40, 60, 150, 110), 9);
    cv::threshold(scan, scan, 160, 255, cv::THRESH_BINARY);
    ExpectWindowCountsEqualPageCounts(scan, "one-bit scan", random, routes);

    for (int i = 0; i < 8; ++i)
        ExpectWindowCountsEqualPageCounts(RandomMarksPage(random, i % 2 == 0 ? 1 : 3),
                                          "random marks #" + std::to_string(i), random, routes);
    cv::Mat noise(160, 230, CV_8UC1);
    cv::RNG(4).fill(noise, cv::RNG::UNIFORM, 120, 256);
    ExpectWindowCountsEqualPageCounts(noise, "uniform noise", random, routes);

    EXPECT_GT(routes.inFirstWindow, 0);
    EXPECT_GT(routes.inWiderWindow, 0);
    EXPECT_GT(routes.onWholePage, 0);
}

}  // namespace
