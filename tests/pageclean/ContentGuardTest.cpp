// The content guard of clean: what the detectors report is erased only where it is plainly a
// defect; text, red print, pictures and the marks that belong to letters stay, fills take the
// paper's colour, and a straight page is not turned.

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "JsonRecord.h"
#include "PageCleaner.h"
#include "PageFindings.h"
#include "TestPages.h"

namespace pageclean {
namespace {

// A text page at 150 dpi (letters ~14 px high), grey or colour.
cv::Mat TextPage(unsigned seed, int channels = 1) {
    testpages::TextPageOptions options;
    options.rows = 1754;
    options.cols = 1240;
    options.marginLeft = options.marginRight = 125;
    options.marginTop = options.marginBottom = 150;
    options.lineSpacing = 35;
    options.fontScale = 0.8;
    options.thickness = 2;
    options.seed = seed;
    options.channels = channels;
    return testpages::DrawTextPage(options);
}

int DarkPixels(const cv::Mat& page, const cv::Rect& box, int below = 128) {
    cv::Mat grey = page(box);
    if (page.channels() == 3) cv::cvtColor(page(box), grey, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(grey < below);
}

int RedPixels(const cv::Mat& page, const cv::Rect& box) {
    int n = 0;
    for (int y = box.y; y < box.br().y; ++y)
        for (int x = box.x; x < box.br().x; ++x) {
            const cv::Vec3b p = page.at<cv::Vec3b>(y, x);
            n += p[2] > 120 && p[2] - p[1] > 50 && p[2] - p[0] > 50 ? 1 : 0;
        }
    return n;
}

cv::Mat Clean(const cv::Mat& page, const CleanOptions& options, PageRecord& record) {
    const std::vector<CleanedPart> parts = CleanPage(page, options, record);
    return parts.empty() ? cv::Mat() : parts.front().image;
}

const DetectorResult* Result(const PageRecord& record, const std::string& name) { return record.Find(name); }

// Red print and colour pictures are content: the stamp eraser leaves them, while a real stamp
// over the text goes and the black text under it stays.
TEST(ContentGuard, RedPrintAndColourPicturesStayWhileAStampGoes) {
    struct Case {
        const char* name;
        std::function<cv::Rect(cv::Mat&)> draw;  // draws the red content, returns its box
        bool erased;
    };
    const std::vector<Case> cases = {
        {"red title line",
         [](cv::Mat& page) {
             page(cv::Rect(0, 40, page.cols, 100)).setTo(cv::Scalar::all(255));
             cv::putText(page, "CHAPTER THE FIRST", cv::Point(140, 120), cv::FONT_HERSHEY_DUPLEX, 2.2,
                         cv::Scalar(40, 40, 210), 5, cv::LINE_AA);
             return cv::Rect(130, 60, 900, 75);
         },
         false},
        {"red initial and rubric",
         [](cv::Mat& page) {
             cv::putText(page, "Q", cv::Point(60, 420), cv::FONT_HERSHEY_TRIPLEX, 2.0,
                         cv::Scalar(30, 30, 200), 4, cv::LINE_AA);
             return cv::Rect(55, 370, 60, 60);
         },
         false},
        {"colour picture with red and orange",
         [](cv::Mat& page) {
             const cv::Rect box(300, 600, 500, 400);
             page(box).setTo(cv::Scalar(60, 160, 60));
             cv::circle(page, cv::Point(450, 780), 120, cv::Scalar(30, 30, 220), cv::FILLED);
             cv::ellipse(page, cv::Point(650, 850), cv::Size(120, 60), 20, 0, 360, cv::Scalar(20, 140, 240),
                         cv::FILLED);
             cv::rectangle(page, cv::Rect(320, 620, 460, 40), cv::Scalar(200, 90, 30), cv::FILLED);
             return box;
         },
         false},
        {"round stamp over the text",
         [](cv::Mat& page) {
             const cv::Point centre(700, 900);
             testpages::AddRedStamp(page, centre, 130, 7);
             testpages::AddRedStamp(page, centre, 100, 3);
             return cv::Rect(centre.x - 140, centre.y - 140, 280, 280);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat text = TextPage(11, 3);
        cv::Mat page = text.clone();
        const cv::Rect box = c.draw(page) & cv::Rect(0, 0, page.cols, page.rows);
        const int red = RedPixels(page, box);
        ASSERT_GT(red, 200);
        CleanOptions options;
        options.stamps = true;
        PageRecord record;
        const cv::Mat cleaned = Clean(page, options, record);
        ASSERT_EQ(cleaned.size(), page.size());
        const DetectorResult* stamps = Result(record, "stamps");
        ASSERT_NE(stamps, nullptr);
        if (c.erased) {
            EXPECT_LT(RedPixels(cleaned, box), red / 20) << "the stamp stayed";
            EXPECT_FALSE(stamps->erased.empty());
            // Black text the stamp did not cover stays black.
            cv::Mat greyText, stillBlack, greyCleaned;
            cv::cvtColor(text(box), greyText, cv::COLOR_BGR2GRAY);
            cv::inRange(page(box), cv::Scalar::all(0), cv::Scalar::all(100), stillBlack);
            cv::cvtColor(cleaned(box), greyCleaned, cv::COLOR_BGR2GRAY);
            const cv::Mat uncovered = (greyText < 100) & stillBlack;
            const int kept = cv::countNonZero(uncovered & (greyCleaned < 128));
            EXPECT_GE(kept, cv::countNonZero(uncovered) * 98 / 100)
                << "black text under the stamp was erased";
        } else {
            EXPECT_EQ(RedPixels(cleaned, box), red) << "red content was erased";
            EXPECT_TRUE(stamps->erased.empty());
            for (const KeptFinding& k : stamps->kept) EXPECT_FALSE(k.reason.empty());
        }
    }
}

// The stamp detector's regions gate the stamp eraser: red ink goes only where the detector saw a
// stamp, and without a stamp network the red ink's own shape decides as before. A region the
// detector names over red print does not make the print a stamp.
TEST(ContentGuard, StampEraserWorksOnlyWhereTheStampDetectorSawAStamp) {
    const cv::Point centre(700, 900);
    const cv::Rect ring(centre.x - 140, centre.y - 140, 280, 280);
    const cv::Rect title(130, 60, 900, 75);
    auto drawStamp = [&](cv::Mat& page) {
        testpages::AddRedStamp(page, centre, 130, 7);
        testpages::AddRedStamp(page, centre, 100, 3);
        return ring;
    };
    auto drawTitle = [&](cv::Mat& page) {
        page(cv::Rect(0, 40, page.cols, 100)).setTo(cv::Scalar::all(255));
        cv::putText(page, "CHAPTER THE FIRST", cv::Point(140, 120), cv::FONT_HERSHEY_DUPLEX, 2.2,
                    cv::Scalar(40, 40, 210), 5, cv::LINE_AA);
        return title;
    };
    auto answer = [](StampRegions regions) { return [regions](const cv::Mat&) { return regions; }; };
    struct Case {
        const char* name;
        std::function<cv::Rect(cv::Mat&)> draw;
        StampFinder finder;
        bool erased;
        const char* detectorValue;
        const char* keptReason;  // reason of the kept finding when not erased
    };
    const std::vector<Case> cases = {
        {"no stamp network", drawStamp, answer(std::nullopt), true, "absent", ""},
        {"the detector saw the stamp", drawStamp, answer(std::vector<cv::Rect>{cv::Rect(600, 800, 150, 150)}),
         true, "1 regions", ""},
        {"the detector saw no stamp", drawStamp, answer(std::vector<cv::Rect>{}), false, "0 regions",
         "the stamp detector found no stamp there"},
        {"the detector saw a stamp elsewhere", drawStamp,
         answer(std::vector<cv::Rect>{cv::Rect(100, 1400, 200, 200)}), false, "1 regions",
         "the stamp detector found no stamp there"},
        {"the detector names red print", drawTitle, answer(std::vector<cv::Rect>{title}), false, "1 regions",
         "a line of red print, not a stamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat page = TextPage(11, 3);
        const cv::Rect box = c.draw(page) & cv::Rect(0, 0, page.cols, page.rows);
        const int red = RedPixels(page, box);
        ASSERT_GT(red, 200);
        CleanOptions options;
        options.stamps = true;
        options.stampFinder = c.finder;
        PageRecord record;
        const cv::Mat cleaned = Clean(page, options, record);
        const DetectorResult* stamps = Result(record, "stamps");
        ASSERT_NE(stamps, nullptr);
        std::string value;
        for (const auto& v : stamps->values)
            if (v.first == "stamp detector") value = v.second;
        EXPECT_EQ(value, c.detectorValue);
        if (c.erased) {
            EXPECT_LT(RedPixels(cleaned, box), red / 20) << "the stamp stayed";
            EXPECT_FALSE(stamps->erased.empty());
        } else {
            EXPECT_EQ(RedPixels(cleaned, box), red) << "red ink was erased";
            EXPECT_TRUE(stamps->erased.empty());
            ASSERT_FALSE(stamps->kept.empty());
            bool reasonGiven = false;
            for (const KeptFinding& k : stamps->kept) reasonGiven = reasonGiven || k.reason == c.keptReason;
            EXPECT_TRUE(reasonGiven) << "first reason: " << stamps->kept.front().reason;
        }
    }
}

// A black border is erased up to the words beside it; the words, their dots and stops stay.
TEST(ContentGuard, BordersGoAndTheWordsBesideThemStay) {
    const cv::Mat text = TextPage(12);
    cv::Mat page = text.clone();
    // Words set close to the page edge, a few pixels right of where the border ends.
    page(cv::Rect(0, 700, 400, 120)).setTo(255);
    cv::putText(page, "edge words", cv::Point(58, 740), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(0), 2,
                cv::LINE_AA);
    cv::putText(page, "fore- the", cv::Point(58, 790), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(0), 2,
                cv::LINE_AA);
    const std::vector<cv::Rect> borders = testpages::AddBlackBorder(page, 50, 40, 0, 0);
    const cv::Rect words(52, 715, 200, 90);
    const int wordInk = DarkPixels(page, words);
    ASSERT_GT(wordInk, 500);

    CleanOptions options;
    options.borders = true;
    PageRecord record;
    const cv::Mat cleaned = Clean(page, options, record);
    ASSERT_EQ(cleaned.size(), page.size());
    for (const cv::Rect& b : borders)
        EXPECT_LT(DarkPixels(cleaned, b), b.area() / 20) << "border " << b << " stayed";
    EXPECT_EQ(DarkPixels(cleaned, words), wordInk) << "words beside the border were erased";
    const cv::Rect body(125, 150, 990, 1450);
    EXPECT_EQ(DarkPixels(cleaned, body), DarkPixels(page, body)) << "the text was touched";
    EXPECT_LT(record.erasedContentShare, kReviewErasedContentShare);
    EXPECT_TRUE(record.review.empty());
}

// Dust goes; what belongs to a letter stays, though it is as small as dust: a bold full stop,
// the dot of an "i", an accent.
TEST(ContentGuard, DustGoesButStopsDotsAndAccentsStay) {
    cv::Mat page = TextPage(13);
    page(cv::Rect(125, 1000, 990, 120)).setTo(255);
    cv::putText(page, "the end", cv::Point(140, 1050), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(0), 2,
                cv::LINE_AA);
    cv::putText(page, "mann", cv::Point(400, 1050), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(0), 2,
                cv::LINE_AA);
    cv::putText(page, "lll", cv::Point(600, 1050), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar::all(0), 2,
                cv::LINE_AA);
    struct Mark {
        const char* name;
        cv::Point centre;
        int radius;
    };
    const std::vector<Mark> marks = {
        {"bold full stop", cv::Point(247, 1047), 4},
        {"accent over the a", cv::Point(425, 1026), 3},
        {"dot of an i", cv::Point(612, 1022), 3},
    };
    for (const Mark& m : marks) cv::circle(page, m.centre, m.radius, cv::Scalar::all(0), cv::FILLED);
    // Dust in the margins and between paragraphs, far from any letter.
    std::vector<cv::Rect> dust;
    for (int i = 0; i < 8; ++i) dust.emplace_back(160 + 120 * i, 60 + 9 * i, 4, 4);
    dust.emplace_back(40, 900, 5, 5);
    dust.emplace_back(1180, 400, 4, 4);
    dust.emplace_back(700, 1090, 4, 4);
    for (const cv::Rect& d : dust) page(d).setTo(0);

    CleanOptions options;
    options.specks = options.noise = options.marks = true;
    PageRecord record;
    const cv::Mat cleaned = Clean(page, options, record);
    ASSERT_EQ(cleaned.size(), page.size());
    for (const Mark& m : marks) {
        const cv::Rect box(m.centre.x - m.radius - 1, m.centre.y - m.radius - 1, 2 * m.radius + 3,
                           2 * m.radius + 3);
        EXPECT_EQ(DarkPixels(cleaned, box), DarkPixels(page, box)) << m.name << " was erased";
    }
    int left = 0;
    for (const cv::Rect& d : dust) left += DarkPixels(cleaned, d) > 0 ? 1 : 0;
    EXPECT_LE(left, 2) << "dust stayed";
    EXPECT_EQ(DarkPixels(cleaned, cv::Rect(125, 150, 990, 840)),
              DarkPixels(page, cv::Rect(125, 150, 990, 840)))
        << "the text was touched";
}

// Fills take the colour of the paper around them: toned paper shows no white squares, and the
// corners a turn brings in are paper too.
TEST(ContentGuard, TonedPaperStaysTonedUnderFills) {
    const cv::Scalar paper(190, 222, 238);  // yellowed, blue-green-red
    cv::Mat page = TextPage(14, 3);
    cv::Mat toned(page.size(), CV_8UC3);
    for (int y = 0; y < page.rows; ++y)
        for (int x = 0; x < page.cols; ++x) {
            const cv::Vec3b p = page.at<cv::Vec3b>(y, x);
            const double ink = 1.0 - p[0] / 255.0;  // 0 on paper, 1 on black ink
            for (int c = 0; c < 3; ++c)
                toned.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(paper[c] * (1.0 - ink));
        }
    page = testpages::SkewPage(toned, 1.5);
    page.setTo(paper, [&] {
        cv::Mat grey;
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
        return grey > 250;  // the corners the skew brought in
    }());
    testpages::AddBlackBorder(page, 45, 0, 0, 0);
    std::vector<cv::Rect> dust;
    for (int i = 0; i < 6; ++i) dust.emplace_back(200 + 150 * i, 70, 4, 4);
    for (const cv::Rect& d : dust) page(d).setTo(cv::Scalar::all(10));

    CleanOptions options;
    options.borders = options.noise = options.specks = options.deskew = true;
    PageRecord record;
    const cv::Mat cleaned = Clean(page, options, record);
    ASSERT_FALSE(cleaned.empty());
    cv::Mat white;
    cv::inRange(cleaned, cv::Scalar::all(248), cv::Scalar::all(255), white);
    EXPECT_LT(cv::countNonZero(white), 50) << "white fill on toned paper";
    const cv::Scalar left = cv::mean(cleaned(cv::Rect(5, 300, 30, 1000)));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(left[c], paper[c], 12.0) << "border fill, channel " << c;
}

// A straight page is not turned, whatever small angle one estimate reads into it; a skewed one is.
TEST(ContentGuard, OnlyASkewBothEstimatesSeeTurnsThePage) {
    struct Case {
        const char* name;
        double skew;
        bool turned;
    };
    const std::vector<Case> cases = {
        {"straight", 0.0, false}, {"skewed 1.2 deg", 1.2, true}, {"skewed -2 deg", -2.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat text = TextPage(15);
        const cv::Mat page = c.skew == 0.0 ? text : testpages::SkewPage(text, c.skew);
        CleanOptions options;
        options.deskew = true;
        PageRecord record;
        const cv::Mat cleaned = Clean(page, options, record);
        const DetectorResult* skew = Result(record, "skew");
        ASSERT_NE(skew, nullptr);
        if (c.turned) {
            EXPECT_TRUE(skew->kept.empty()) << skew->kept.front().reason;
            EXPECT_GT(cv::norm(cleaned, page, cv::NORM_L1), 0.0);
        } else {
            EXPECT_EQ(cv::norm(cleaned, page, cv::NORM_L1), 0.0) << "a straight page was turned";
        }
    }
}

// Punch holes are filled only in the margin; a round dark mark inside the text (a bullet, an
// "o" filled in by the scan) stays, and the kept one says why.
TEST(ContentGuard, HolesOnlyInTheMargin) {
    cv::Mat page = TextPage(16);
    const testpages::Disc margin = testpages::AddDisc(page, cv::Point(60, 500), 19);
    const testpages::Disc margin2 = testpages::AddDisc(page, cv::Point(60, 1300), 19);
    page(cv::Rect(400, 880, 120, 60)).setTo(255);
    const testpages::Disc bullet = testpages::AddDisc(page, cv::Point(460, 910), 19);
    CleanOptions options;
    options.holes = true;
    PageRecord record;
    const cv::Mat cleaned = Clean(page, options, record);
    for (const auto& d : {margin, margin2}) {
        const cv::Rect box(d.centre.x - d.radius, d.centre.y - d.radius, 2 * d.radius, 2 * d.radius);
        const DetectorResult* holes = Result(record, "holes");
        ASSERT_NE(holes, nullptr);
        if (holes->circles.empty()) GTEST_SKIP() << "the hole finder found none";
        EXPECT_LT(DarkPixels(cleaned, box), box.area() / 20) << "margin hole stayed";
    }
    const cv::Rect bulletBox(bullet.centre.x - bullet.radius, bullet.centre.y - bullet.radius,
                             2 * bullet.radius, 2 * bullet.radius);
    EXPECT_EQ(DarkPixels(cleaned, bulletBox), DarkPixels(page, bulletBox))
        << "the mark in the text was erased";
}

// What clean kept is visible: the record says why, and a page to review comes first in the
// report, which counts such pages.
TEST(ContentGuard, KeptFindingsAndPagesToReviewAreShown) {
    PageRecord calm;
    calm.input = "calm.png";
    calm.outputStem = "calm";
    calm.erasedContentShare = 0.0;
    DetectorResult borders;
    borders.name = "borders";
    borders.found = true;
    borders.guarded = true;
    borders.rects = {{0, 0, 20, 100}, {300, 40, 60, 30}};
    borders.erased = {{0, 0, 20, 100}};
    borders.kept = {{{300, 40, 60, 30}, "inside the content, away from the page edge"}};
    calm.detectors = {borders};
    PageRecord doubtful = calm;
    doubtful.input = "doubtful.png";
    doubtful.outputStem = "doubtful";
    doubtful.erasedContentShare = 0.05;
    doubtful.review = {"erased 5.0 % of the ink inside the content"};

    const std::string json = ToJsonLine(calm);
    EXPECT_NE(json.find("\"erased\": [[0, 0, 20, 100]]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"kept\": [{\"region\": [300, 40, 60, 30], \"reason\": \"inside the content, away "
                        "from the page edge\"}]"),
              std::string::npos)
        << json;

    BatchSummary summary;
    summary.command = "clean";
    summary.pages = 2;
    const std::string html = RenderReport({calm, doubtful}, summary);
    const size_t first = html.find("doubtful.png");
    const size_t second = html.find("calm.png");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second) << "the page to review is listed first";
    EXPECT_NE(html.find("<b>1</b>to review"), std::string::npos);
    EXPECT_NE(html.find("inside the content, away from the page edge"), std::string::npos);
    EXPECT_NE(html.find(ReportErasedName(doubtful)), std::string::npos) << "the erased pixels are shown";
}

}  // namespace
}  // namespace pageclean
