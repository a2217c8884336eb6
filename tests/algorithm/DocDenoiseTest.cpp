// Noise finding by document kind on generated pages, and the row-smear noise search.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "SamplePages.h"
#include "TestPages.h"
#include "denoise/CDocDenoise.h"

namespace {

struct DocSteps : CDocDenoise {
    using CDocDenoise::ClassifySize;
    using CDocDenoise::contents;
    using CDocDenoise::mainBody;
    using CDocDenoise::maxArea;
    using CDocDenoise::mediumInk;
    using CDocDenoise::Prepare;
    using CDocDenoise::regionDenoisers;
    using CDocDenoise::RelateToContents;
    using CDocDenoise::RelateToMainBody;
    using CDocDenoise::RelateToTables;
    using CDocDenoise::scale;
    using CDocDenoise::smallInk;
    using CDocDenoise::tableCells;
    using CDocDenoise::tables;
    using CDocDenoise::tinyInk;
    using CDocDenoise::tinySize;
};

// OCR that reads nothing, counting the calls; the main-body detector answering no body.
class NoReadingNoBody {
public:
    NoReadingNoBody() {
        reader_ = ReplaceWordReader([this](const cv::Mat&, std::string&, int&) {
            ++ocrCalls;
            return false;
        });
        detector_ = ReplaceMainBodyDetector([](cv::Mat&) { return cv::Rect(); });
    }
    ~NoReadingNoBody() {
        ReplaceWordReader(reader_);
        ReplaceMainBodyDetector(detector_);
    }
    int ocrCalls = 0;

private:
    WordReader reader_;
    MainBodyDetector detector_;
};

cv::Mat InkOf(const cv::Mat& page) {
    cv::Mat ink;
    cv::threshold(page, ink, 128, 255, cv::THRESH_BINARY_INV);
    return ink;
}

bool Contains(const cv::Rect& outer, const cv::Rect& inner) { return (outer & inner) == inner; }

TEST(DocDenoise, SpecksAwayFromTextAreReportedAndTextNeverIs) {
    NoReadingNoBody hooks;
    cv::Mat text = testpages::DrawTextPage();
    // a line of dots, commas and i's: glyph parts that stand apart from their letters
    cv::putText(text, "i . i , j ; i : l . i", cv::Point(300, 3150), cv::FONT_HERSHEY_SIMPLEX, 1.6,
                cv::Scalar::all(0), 3, cv::LINE_8);
    cv::Mat page = text.clone();
    const std::vector<cv::Rect> specks = testpages::AddSpecks(page, 400, 3);
    const cv::Mat textInk = InkOf(text);

    // a speck hidden from the layout analysis is still judged
    cv::Rect excluded(60, 60, 120, 120);
    page(excluded).setTo(255);
    const cv::Rect hiddenSpeck(100, 100, 5, 5);
    page(hiddenSpeck).setTo(0);

    CImageAlgorithmFindNoise noise(page.cols, page.rows);
    ASSERT_TRUE(noise.Excute(page, excluded, DENOISE_DOCUMENT));
    const std::vector<cv::Rect> found = noise.GetNoiseRegions();
    ASSERT_FALSE(found.empty());

    // nothing of the text is reported: no reported box holds text ink
    for (const cv::Rect& r : found) EXPECT_EQ(cv::countNonZero(textInk(r)), 0) << r;

    // every speck clear of the text by 60 pixels is reported as its box grown by the 7 x 7 dilation
    cv::Mat nearText;
    cv::dilate(textInk, nearText, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(121, 121)));
    std::vector<cv::Rect> clear{hiddenSpeck};
    for (const cv::Rect& s : specks)
        if (cv::countNonZero(nearText(s)) == 0 && (s & excluded).empty()) clear.push_back(s);
    ASSERT_GT(clear.size(), 50u);
    const cv::Mat pageInk = InkOf(page);
    const cv::Rect whole(0, 0, page.cols, page.rows);
    int reported = 0;
    for (const cv::Rect& s : clear) {
        // the speck's drawn ink, grown by the 7 x 7 dilation
        const cv::Rect window = cv::Rect(s.x - 2, s.y - 2, s.width + 4, s.height + 4) & whole;
        const cv::Rect drawn = cv::boundingRect(pageInk(window)) + window.tl();
        const cv::Rect expected =
            cv::Rect(drawn.x - 3, drawn.y - 3, drawn.width + 6, drawn.height + 6) & whole;
        bool exact = false, covered = false;
        for (const cv::Rect& r : found) {
            exact = exact || r == expected;
            covered = covered || Contains(r, drawn);
        }
        reported += exact ? 1 : 0;
        EXPECT_TRUE(covered) << s;
    }
    // specks thrown within a few pixels of each other join into one reported box; most stand alone
    EXPECT_GE(reported, static_cast<int>(clear.size() * 9 / 10));
}

TEST(DocDenoise, BlobNextToNoiseIsJudgedAgainAfterTheNoiseIsErased) {
    NoReadingNoBody hooks;
    cv::Mat page(3508, 2479, CV_8UC1, cv::Scalar(255));
    // a medium speck (8 x 8) first in raster order, then a small one (6 x 6) 7 pixels to its
    // right: the medium one is not isolated until the small one is erased
    const cv::Rect medium(1200, 1600, 8, 8);
    const cv::Rect small(1215, 1602, 6, 6);
    page(medium).setTo(0);
    page(small).setTo(0);
    CImageAlgorithmFindNoise noise(page.cols, page.rows);
    cv::Rect excluded;
    ASSERT_TRUE(noise.Excute(page, excluded, DENOISE_DOCUMENT));
    const std::vector<cv::Rect> found = noise.GetNoiseRegions();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], cv::Rect(small.x - 3, small.y - 3, 12, 12));    // first pass
    EXPECT_EQ(found[1], cv::Rect(medium.x - 3, medium.y - 3, 14, 14));  // second look
}

TEST(DocDenoise, EveryDocumentKindFindsTheSameNoise) {
    NoReadingNoBody hooks;
    cv::Mat page(1754, 1240, CV_8UC1, cv::Scalar(255));
    testpages::AddSpecks(page, 40, 5);
    std::vector<cv::Rect> first;
    for (int type = 0; type <= 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        CImageAlgorithmFindNoise noise(page.cols, page.rows);
        cv::Rect excluded;
        ASSERT_TRUE(noise.Excute(page, excluded, static_cast<Denoise_Type>(type)));
        if (type == 0) first = noise.GetNoiseRegions();
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(noise.GetNoiseRegions(), first);
    }
}

TEST(DocDenoise, PureNoisePageFinishesWithoutCrashing) {
    NoReadingNoBody hooks;
    cv::Mat page(1754, 1240, CV_8UC1);
    cv::RNG rng(11);
    rng.fill(page, cv::RNG::UNIFORM, 0, 256);
    CImageAlgorithmFindNoise noise(page.cols, page.rows);
    cv::Rect excluded(-50, -50, 5000, 5000);
    EXPECT_TRUE(noise.Excute(page, excluded, DENOISE_DOCUMENT));
}

TEST(DocDenoise, CopiesHaveRegionDenoisersOfTheirOwn) {
    DocSteps original;
    original.SetExcludedRegion(cv::Rect(1, 2, 3, 4));
    DocSteps copied(original);
    DocSteps assigned;
    assigned = original;
    for (DocSteps* copy : {&copied, &assigned}) {
        ASSERT_EQ(copy->regionDenoisers.size(), 5u);
        for (const auto& entry : copy->regionDenoisers) {
            ASSERT_NE(entry.second, nullptr);
            EXPECT_NE(entry.second.get(), original.regionDenoisers.at(entry.first).get());
        }
        // the copy still works on its own
        cv::Mat page(300, 200, CV_8UC1, cv::Scalar(255));
        page(cv::Rect(100, 150, 2, 2)).setTo(0);
        EXPECT_EQ(copy->Denoise(page, 1.0f), std::vector<cv::Rect>{cv::Rect(97, 147, 8, 8)});
    }
}

TEST(DocDenoise, SizeClassesFollowTheScaledInkLimits) {
    DocSteps doc;  // k = 1: tiny size 8, tiny ink 5, small ink 40, medium ink 200
    struct Case {
        int n, w, h, sizeClass;
    };
    const Case cases[] = {{5, 30, 30, 0},   {10, 8, 30, 0},   {9, 9, 9, 1},     {9, 20, 20, 1},
                          {10, 20, 20, 2},  {40, 16, 40, 1},  {40, 17, 17, 2},  {80, 40, 40, 2},
                          {200, 24, 50, 2}, {200, 25, 25, 3}, {240, 60, 60, 3}, {241, 36, 36, 3},
                          {241, 37, 37, 4}, {400, 10, 36, 3}, {401, 10, 10, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(doc.ClassifySize(c.n, c.w, c.h), c.sizeClass) << c.n << " " << c.w << "x" << c.h;
}

TEST(DocDenoise, LimitsAreRescaledEveryRunAndTinyScalesFindNothing) {
    DocSteps doc;
    cv::Mat page(100, 100, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(40, 40, 2, 2)).setTo(0);
    EXPECT_TRUE(doc.Denoise(page, 0.0009f).empty());
    EXPECT_FALSE(doc.Succeeded());
    cv::Mat grey, binary;
    for (int run = 0; run < 2; ++run) {
        doc.scale = 0.5f;
        doc.Prepare(page, grey, binary);
        EXPECT_EQ(doc.maxArea, 1250);
        EXPECT_EQ(doc.tinySize, 5);  // round(3.5) + 1
        EXPECT_EQ(doc.tinyInk, 3);
        EXPECT_EQ(doc.smallInk, 20);
        EXPECT_EQ(doc.mediumInk, 100);
    }
    EXPECT_EQ(binary.at<uchar>(40, 40), 255);
    EXPECT_EQ(binary.at<uchar>(10, 10), 0);
}

TEST(DocDenoise, PlaceRelativeToTheMainBodyChoosesTheRegion) {
    DocSteps doc;
    const cv::Size page(1000, 1400);
    doc.mainBody = cv::Rect(200, 300, 600, 800);
    struct Case {
        const char* name;
        cv::Rect box;
        int kind;
        cv::Rect band;
    };
    const Case cases[] = {
        {"inside", cv::Rect(400, 500, 10, 10), 0, cv::Rect(200, 300, 600, 800)},
        {"above", cv::Rect(400, 280, 10, 20), 2, cv::Rect(0, 0, 1000, 300)},
        {"below", cv::Rect(400, 1100, 10, 10), 3, cv::Rect(0, 1100, 999, 299)},
        {"left", cv::Rect(180, 500, 20, 10), 4, cv::Rect(0, 300, 200, 800)},
        {"right", cv::Rect(800, 500, 20, 10), 4, cv::Rect(800, 300, 200, 800)},
    };
    for (const Case& c : cases) {
        cv::Rect band;
        EXPECT_EQ(doc.RelateToMainBody(c.box, page, band), c.kind) << c.name;
        EXPECT_EQ(band, c.band) << c.name;
    }
    doc.mainBody = cv::Rect();
    cv::Rect band;
    EXPECT_EQ(doc.RelateToMainBody(cv::Rect(400, 280, 10, 20), page, band), 0);
    EXPECT_EQ(band, cv::Rect(0, 0, 1000, 1400));
}

TEST(DocDenoise, ContentRelationIsSetByTheLastOverlappingBlockAndMeasuredAgainstTheSmallest) {
    DocSteps doc;
    doc.contents = {cv::Rect(0, 0, 500, 500), cv::Rect(90, 90, 30, 30), cv::Rect(100, 100, 200, 12)};
    cv::Rect reference;
    // inside the first two, across the third (the last decides): 1; the smallest is the second
    EXPECT_EQ(doc.RelateToContents(cv::Rect(95, 95, 10, 10), reference), 1);
    EXPECT_EQ(reference, cv::Rect(90, 90, 30, 30));
    // beside a block on the same rows, within 30 pixels
    doc.contents = {cv::Rect(100, 600, 200, 20)};
    EXPECT_EQ(doc.RelateToContents(cv::Rect(320, 605, 5, 5), reference), 2);
    EXPECT_EQ(reference, cv::Rect(100, 600, 200, 20));
    EXPECT_EQ(doc.RelateToContents(cv::Rect(340, 605, 5, 5), reference), 3);
    EXPECT_EQ(doc.RelateToContents(cv::Rect(150, 640, 5, 5), reference), 3);
}

TEST(DocDenoise, SpeckInAPageSizedFrameWithFewCellsIsNotATableMatter) {
    DocSteps doc;
    const cv::Size page(1000, 1400);
    doc.tables = {cv::Rect(20, 20, 960, 1360), cv::Rect(100, 100, 200, 100)};
    doc.tableCells[0] = {cv::Rect(20, 20, 960, 680)};
    doc.tableCells[1] = {cv::Rect(100, 100, 100, 50), cv::Rect(200, 100, 100, 50)};
    cv::Rect reference, table;
    EXPECT_EQ(doc.RelateToTables(cv::Rect(500, 900, 4, 4), page, reference, table), 3);
    EXPECT_EQ(reference, cv::Rect(20, 20, 960, 1360));
    // across the edge of the first overlapping table
    EXPECT_EQ(doc.RelateToTables(cv::Rect(10, 500, 20, 4), page, reference, table), 2);
}

// The row-smear search at scale 1 on a dash far from any text.
TEST(Denoise, IsolatedDashesByLengthAndInk) {
    struct Case {
        const char* name;
        int length;  // pixels, one pixel high
        bool reported;
    };
    const Case cases[] = {{"15 ink: flat and light", 15, true},
                          {"25 ink: band rule", 25, true},
                          {"150 ink: neither", 150, false},
                          {"170 ink: smear wider than 200", 170, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page(800, 600, CV_8UC1, cv::Scalar(255));
        const cv::Rect dash(200, 400, c.length, 1);
        page(dash).setTo(0);
        CImageAlgorithmDenoise denoise(2479, 3508);
        ASSERT_TRUE(denoise.Excute(page));
        const std::vector<cv::Rect> found = denoise.GetNoiseRegions();
        if (c.reported) {
            // the smeared blob: 19 more on each side
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], cv::Rect(181, 400, c.length + 38, 1));
        } else {
            EXPECT_TRUE(found.empty());
        }
    }
}

// A dash in the page's last row has a band without ink (the band stops a row short of the
// edge); the share used to be taken as "no share" and the dash was kept.
TEST(Denoise, DashInTheLastRowIsReportedThoughItsBandHoldsNoInk) {
    cv::Mat page(800, 600, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(200, 799, 25, 1)).setTo(0);
    CImageAlgorithmDenoise denoise(2479, 3508);
    ASSERT_TRUE(denoise.Excute(page));
    EXPECT_EQ(denoise.GetNoiseRegions(), std::vector<cv::Rect>{cv::Rect(181, 799, 63, 1)});
}

TEST(Denoise, TextLinesAreNotNoiseAndRunsAppend) {
    cv::Mat page = testpages::DrawTextPage();
    CImageAlgorithmDenoise denoise(page.cols, page.rows);
    ASSERT_TRUE(denoise.Excute(page));
    const size_t first = denoise.GetNoiseRegions().size();
    const cv::Mat ink = InkOf(page);
    for (const cv::Rect& r : denoise.GetNoiseRegions()) EXPECT_LT(cv::countNonZero(ink(r)), 30) << r;
    ASSERT_TRUE(denoise.Excute(page));
    EXPECT_EQ(denoise.GetNoiseRegions().size(), 2 * first);
}

}  // namespace
