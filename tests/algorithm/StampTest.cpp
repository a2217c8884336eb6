// Stamp removal: a red stamp printed over black text on a generated page (the stamp erased, the
// text kept, the region narrowed), several stamps into one output, the regions and pages that are
// refused without touching rect or out, the choice between the colour and the difference rule,
// and the mask cleaning steps.

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

const cv::Scalar kStampInk(40, 40, 220);  // BGR

struct StampSteps : CImageAlgorithmRemoveStamp {
    using CImageAlgorithmRemoveStamp::BinarizeRedPixel;
    using CImageAlgorithmRemoveStamp::ChooseBestRedPixel;
    using CImageAlgorithmRemoveStamp::FillLittleRegion;
    using CImageAlgorithmRemoveStamp::FilterNoise;
};

// A text page with a red stamp printed over it as ink: the stamp layer multiplies the page, so
// black text under the stamp stays black and paper under it turns red.
struct StampedPage {
    cv::Mat text;   // the page before stamping
    cv::Mat layer;  // the stamp alone on white
    cv::Mat page;   // text x layer
    cv::Rect stampBox;
};

StampedPage MakeStampedPage(const std::vector<cv::Point>& centres, int radius = 250) {
    StampedPage s;
    testpages::TextPageOptions options;
    options.channels = 3;
    s.text = testpages::DrawTextPage(options);
    s.layer = cv::Mat(s.text.size(), CV_8UC3, cv::Scalar::all(255));
    for (const cv::Point& centre : centres) {
        s.stampBox |= testpages::AddRedStamp(s.layer, centre, radius, 14);
        cv::putText(s.layer, "APPROVED", centre + cv::Point(-190, 20), cv::FONT_HERSHEY_SIMPLEX, 2.5,
                    kStampInk, 8, cv::LINE_AA);
    }
    cv::multiply(s.text, s.layer, s.page, 1.0 / 255.0);
    return s;
}

bool IsStampInk(const cv::Vec3b& bgr) { return bgr[2] - std::max(bgr[0], bgr[1]) >= 30; }
bool IsTextInk(const cv::Vec3b& bgr) { return bgr[0] < 128; }

// Shares inside area: stamp ink on paper still unchanged in out (should be 0), and text ink
// unchanged in out (should be 1).
struct Erasure {
    double redLeft = 0.0;
    double textKept = 0.0;
};

Erasure MeasureErasure(const StampedPage& s, const cv::Mat& out, const cv::Rect& area) {
    long red = 0, redLeft = 0, text = 0, textKept = 0;
    for (int y = area.y; y < area.br().y; ++y) {
        for (int x = area.x; x < area.br().x; ++x) {
            const bool unchanged = out.at<cv::Vec3b>(y, x) == s.page.at<cv::Vec3b>(y, x);
            const bool textInk = IsTextInk(s.text.at<cv::Vec3b>(y, x));
            if (IsStampInk(s.layer.at<cv::Vec3b>(y, x)) && !textInk) {
                ++red;
                redLeft += unchanged ? 1 : 0;
            }
            if (textInk) {
                ++text;
                textKept += unchanged ? 1 : 0;
            }
        }
    }
    Erasure e;
    e.redLeft = red > 0 ? static_cast<double>(redLeft) / red : 1.0;
    e.textKept = text > 0 ? static_cast<double>(textKept) / text : 0.0;
    return e;
}

TEST(Stamp, RedStampOverTextIsErasedAndTheTextKept) {
    const cv::Point centre(1200, 1000);
    const StampedPage s = MakeStampedPage({centre});
    const cv::Rect region(centre.x - 300, centre.y - 300, 600, 600);
    cv::Mat page = s.page.clone();
    cv::Rect rect = region;
    cv::Mat out;
    CImageAlgorithmRemoveStamp stamp;
    ASSERT_TRUE(stamp.Excute(page, rect, out));

    EXPECT_EQ(cv::norm(page, s.page, cv::NORM_INF), 0.0) << "the input must not change";
    ASSERT_EQ(out.size(), page.size());
    ASSERT_EQ(out.type(), page.type());
    EXPECT_EQ(rect, s.stampBox) << "narrowed to the stamp";
    const Erasure e = MeasureErasure(s, out, region);
    // What stays red are pixels where the stamp's ink crosses the smoothed edge of a letter
    // (dark red, below the red channel's Otsu level): 0.35% of the stamp here.
    EXPECT_LT(e.redLeft, 0.01);
    // Text ink has a low red channel and is in no mask.
    EXPECT_EQ(e.textKept, 1.0);
    // Outside the region nothing changes.
    cv::Mat outside = out.clone();
    s.page(region).copyTo(outside(region));
    EXPECT_EQ(cv::norm(outside, s.page, cv::NORM_INF), 0.0);
    // Erased pixels are white.
    for (int y = region.y; y < region.br().y; ++y) {
        for (int x = region.x; x < region.br().x; ++x) {
            const cv::Vec3b o = out.at<cv::Vec3b>(y, x);
            if (o != s.page.at<cv::Vec3b>(y, x)) {
                ASSERT_EQ(o, cv::Vec3b(255, 255, 255));
            }
        }
    }
}

// Colour noise of a scan (sigma 4 levels per channel): the stamp is still erased, but the
// light-red rule (red >= 240, red - blue >= 5) also fires on noisy paper pixels all over the
// region, so the narrowed rectangle stays the whole region. A property of the method.
TEST(Stamp, OnANoisyScanTheStampIsErasedButTheRegionStaysWhole) {
    const cv::Point centre(1200, 1000);
    StampedPage s = MakeStampedPage({centre});
    cv::Mat noise(s.page.size(), CV_16SC3);
    cv::RNG rng(4);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 4.0);
    cv::Mat wide;
    s.page.convertTo(wide, CV_16SC3);
    cv::Mat(wide + noise).convertTo(s.page, CV_8UC3);
    const cv::Rect region(centre.x - 300, centre.y - 300, 600, 600);
    cv::Rect rect = region;
    cv::Mat out;
    CImageAlgorithmRemoveStamp stamp;
    ASSERT_TRUE(stamp.Excute(s.page, rect, out));
    const Erasure e = MeasureErasure(s, out, region);
    EXPECT_LT(e.redLeft, 0.01);
    EXPECT_GT(e.textKept, 0.99) << e.textKept;
    EXPECT_EQ(rect, region);
}

TEST(Stamp, TwoStampsAreErasedIntoTheSameOutput) {
    const cv::Point first(900, 900);
    const cv::Point second(1500, 2300);
    StampedPage s = MakeStampedPage({first, second});
    cv::Mat out;
    CImageAlgorithmRemoveStamp stamp;
    for (const cv::Point& centre : {first, second}) {
        cv::Rect rect(centre.x - 300, centre.y - 300, 600, 600);
        ASSERT_TRUE(stamp.Excute(s.page, rect, out));
    }
    EXPECT_LT(MeasureErasure(s, out, cv::Rect(first.x - 300, first.y - 300, 600, 600)).redLeft, 0.01);
    EXPECT_LT(MeasureErasure(s, out, cv::Rect(second.x - 300, second.y - 300, 600, 600)).redLeft, 0.01);

    // An output of another size (or type) is replaced by a copy of the page first.
    cv::Mat stale(10, 10, CV_8UC3, cv::Scalar::all(7));
    cv::Rect rect(first.x - 300, first.y - 300, 600, 600);
    ASSERT_TRUE(stamp.Excute(s.page, rect, stale));
    EXPECT_EQ(stale.size(), s.page.size());
    EXPECT_GT(MeasureErasure(s, stale, cv::Rect(second.x - 300, second.y - 300, 600, 600)).redLeft, 0.9);
}

TEST(Stamp, RefusedInputsLeaveRectAndOutUntouched) {
    const StampedPage s = MakeStampedPage({cv::Point(1200, 1000)});
    cv::Mat grey;
    cv::cvtColor(s.page, grey, cv::COLOR_BGR2GRAY);
    cv::Mat bgra;
    cv::cvtColor(s.page, bgra, cv::COLOR_BGR2BGRA);
    cv::Mat wide;
    s.page.convertTo(wide, CV_16UC3, 257.0);
    const cv::Rect good(900, 700, 600, 600);
    const int cols = s.page.cols;
    const int rows = s.page.rows;
    struct Case {
        std::string name;
        cv::Mat page;
        cv::Rect rect;
    };
    const std::vector<Case> cases = {
        {"grey page", grey, good},
        {"four channels: red cannot be told from grey", bgra, good},
        {"16-bit page", wide, good},
        {"no red in the region", s.page, cv::Rect(100, 3000, 400, 300)},
        {"region ending at the last column", s.page, cv::Rect(cols - 600, 700, 600, 600)},
        {"region ending at the last row", s.page, cv::Rect(900, rows - 600, 600, 600)},
        {"region starting left of the page", s.page, cv::Rect(-5, 700, 600, 600)},
        {"empty region", s.page, cv::Rect(900, 700, 0, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageAlgorithmRemoveStamp stamp;
        cv::Mat page = c.page;
        cv::Rect rect = c.rect;
        cv::Mat out;
        EXPECT_FALSE(stamp.Excute(page, rect, out));
        EXPECT_EQ(rect, c.rect);
        EXPECT_TRUE(out.empty());
        cv::Mat kept(5, 5, CV_8UC3, cv::Scalar(1, 2, 3));
        const cv::Mat keptBefore = kept;  // same buffer: a reallocation would show
        EXPECT_FALSE(stamp.Excute(page, rect, kept));
        EXPECT_EQ(kept.data, keptBefore.data);
        EXPECT_EQ(kept.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
    }
    // A region one pixel short of the last column is accepted.
    CImageAlgorithmRemoveStamp stamp;
    cv::Mat page = MakeStampedPage({cv::Point(cols - 300, 1000)}).page;
    cv::Rect rect(cols - 601, 700, 600, 600);
    cv::Mat out;
    EXPECT_TRUE(stamp.Excute(page, rect, out));
}

// Fewer than 20 red pixels: no stamp.
TEST(Stamp, NineteenRedPixelsAreNotAStamp) {
    for (int redPixels : {19, 20}) {
        SCOPED_TRACE(redPixels);
        cv::Mat page(400, 400, CV_8UC3, cv::Scalar::all(255));
        for (int i = 0; i < redPixels; ++i) page.at<cv::Vec3b>(100 + 3 * i, 100) = cv::Vec3b(40, 40, 220);
        cv::Rect rect(50, 50, 300, 300);
        cv::Mat out;
        CImageAlgorithmRemoveStamp stamp;
        EXPECT_EQ(stamp.Excute(page, rect, out), redPixels == 20);
        EXPECT_EQ(out.empty(), redPixels == 19);
    }
}

// The choice between the rules on a reference-size page (size factor 1) and a half-size one.
TEST(StampSteps, ChooseBetweenColourAndDifferenceRules) {
    const cv::Mat a4(3508, 2479, CV_8UC1, cv::Scalar(0));
    const cv::Mat half(1754, 1240, CV_8UC1, cv::Scalar(0));
    // 100 red pixels in a 10 x 10 block of a 20 x 20 region.
    cv::Mat redMask = cv::Mat::zeros(20, 20, CV_8UC1);
    redMask(cv::Rect(0, 0, 10, 10)).setTo(255);
    cv::Mat red(20, 20, CV_8UC1, cv::Scalar(200));
    // Difference mask agreeing on the first `agreed` red pixels (row by row); lightBackground
    // sets the rest of the mask white, so that its background is not judged black.
    auto diffMask = [&](int agreed, bool lightBackground) {
        cv::Mat diff(20, 20, CV_8UC1, cv::Scalar(lightBackground ? 255 : 0));
        redMask.copyTo(diff, redMask);
        for (int i = agreed; i < 100; ++i) diff.at<uchar>(i / 10, i % 10) = 0;
        return diff;
    };
    auto both = [&](const cv::Mat& diff) {
        cv::Mat b;
        cv::bitwise_and(redMask, diff, b);
        return b;
    };
    StampSteps steps;
    // Size 1, background not black, 90% agreement: the intersection.
    cv::Mat diff = diffMask(90, true);
    EXPECT_EQ(cv::norm(steps.ChooseBestRedPixel(a4, red, redMask, diff, 100), both(diff), cv::NORM_INF), 0.0);
    // 84% with a light background is not enough at once; above 50% the red levels are binarised
    // (all 200, no steep rise: everything kept) and united with the intersection: the red mask.
    diff = diffMask(84, true);
    EXPECT_EQ(cv::norm(steps.ChooseBestRedPixel(a4, red, redMask, diff, 100), redMask, cv::NORM_INF), 0.0);
    // Black background, 72%: low for size 1 (below 0.8), not low for size 0.5 (0.7 there).
    diff = diffMask(72, false);
    EXPECT_EQ(cv::norm(steps.ChooseBestRedPixel(half, red, redMask, diff, 100), both(diff), cv::NORM_INF),
              0.0);
    cv::Mat steep = red.clone();
    steep(cv::Rect(0, 0, 10, 3)).setTo(100);  // 30 pixels at 100, 70 at 101: rise at 101
    steep(cv::Rect(0, 3, 10, 7)).setTo(101);
    EXPECT_EQ(cv::norm(steps.ChooseBestRedPixel(a4, steep, redMask, diff, 100), redMask, cv::NORM_INF), 0.0);
    // 50% or less: the red mask.
    diff = diffMask(50, false);
    EXPECT_EQ(cv::norm(steps.ChooseBestRedPixel(a4, red, redMask, diff, 100), redMask, cv::NORM_INF), 0.0);
}

TEST(StampSteps, RedLevelsAreCutAfterTheFirstSteepRiseAtMost155) {
    cv::Mat redMask(1, 200, CV_8UC1, cv::Scalar(255));
    redMask.colRange(190, 200).setTo(0);
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> levels;  // (red level, pixel count) in mask order
        int kept;
    };
    const std::vector<Case> cases = {
        {"rise from 21 to 31 at 121: levels above 121 kept", {{120, 21}, {121, 31}, {200, 138}}, 138},
        {"rise at 171 is capped at 155", {{170, 30}, {171, 60}, {160, 100}}, 190},
        {"no steep rise: everything above 0 kept", {{120, 20}, {121, 40}, {0, 130}}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat red(1, 200, CV_8UC1, cv::Scalar(250));  // outside the mask from 190 on
        int x = 0;
        for (const auto& [level, count] : c.levels) {
            red.colRange(x, x + count).setTo(level);
            x += count;
        }
        StampSteps steps;
        EXPECT_EQ(cv::countNonZero(steps.BinarizeRedPixel(red, redMask)), c.kept);
    }
}

TEST(StampSteps, SpecksAndLittleHolesAreFilled) {
    struct Speck {
        std::string name;
        cv::Rect box;
        bool filled;
    };
    // FilterNoise: kept from 9 pixels in a 3 x 3 box, or more than 15 pixels, never a single
    // row or column.
    const std::vector<Speck> specks = {
        {"one pixel", cv::Rect(2, 2, 1, 1), true},
        {"3 x 3", cv::Rect(10, 2, 3, 3), false},
        {"1 x 20 line", cv::Rect(20, 2, 1, 20), true},
        {"2 x 7 (14 pixels, narrow)", cv::Rect(30, 2, 2, 7), true},
        {"2 x 8 (16 pixels)", cv::Rect(40, 2, 2, 8), false},
    };
    for (bool invert : {false, true}) {
        cv::Mat mask(40, 60, CV_8UC1, cv::Scalar(invert ? 255 : 0));
        for (const Speck& s : specks) mask(s.box).setTo(invert ? 0 : 255);
        StampSteps().FilterNoise(mask, invert);
        for (const Speck& s : specks) {
            SCOPED_TRACE(s.name + (invert ? " (black on white)" : " (white on black)"));
            const int set = cv::countNonZero(mask(s.box));
            EXPECT_EQ(set == (invert ? s.box.area() : 0), s.filled);
        }
    }
    // FillLittleRegion: holes kept from 4 pixels in a 2 x 2 box, or more than 8 pixels.
    const std::vector<Speck> holes = {
        {"one pixel", cv::Rect(2, 2, 1, 1), true},
        {"2 x 2", cv::Rect(10, 2, 2, 2), false},
        {"1 x 8", cv::Rect(20, 2, 1, 8), true},
        {"1 x 9", cv::Rect(30, 2, 1, 9), false},
    };
    cv::Mat mask(40, 60, CV_8UC1, cv::Scalar(255));
    for (const Speck& h : holes) mask(h.box).setTo(0);
    StampSteps().FillLittleRegion(mask);
    for (const Speck& h : holes) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(cv::countNonZero(mask(h.box)) == h.box.area(), h.filled);
    }
}

}  // namespace
