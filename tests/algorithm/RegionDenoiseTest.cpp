// Region denoisers: the verdicts per place on the page for primed blobs on small drawn pages,
// with the OCR answers fixed by the test.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "denoise/detail/CRegionEdgeDenoise.h"
#include "denoise/detail/CRegionFooterDenoise.h"
#include "denoise/detail/CRegionMainDenoise.h"
#include "denoise/detail/CRegionTableDenoise.h"
#include "internal/ContentTests.h"

namespace {

using namespace algorithm;

// Fixed OCR answers for the duration of a test; counts the readings.
class FixedOcr {
public:
    FixedOcr(std::string text, int confidence, bool reads = true) {
        previous_ = ReplaceSingleWordReader(
            [this, text, confidence, reads](const cv::Mat&, std::string& out, int& c) {
                ++calls;
                if (!reads) return false;
                out = text;
                c = confidence;
                return true;
            });
    }
    ~FixedOcr() { ReplaceSingleWordReader(previous_); }
    int calls = 0;

private:
    SingleWordReader previous_;
};

// A white grey page and its binary image (ink 255) with the blobs painted on both.
struct Page {
    cv::Mat grey, binary;
    explicit Page(cv::Size size = cv::Size(1000, 1400))
        : grey(size, CV_8UC1, cv::Scalar(255)), binary(cv::Mat::zeros(size, CV_8UC1)) {}
    cv::Rect Blob(const cv::Rect& r) {
        grey(r).setTo(0);
        binary(r).setTo(255);
        return r;
    }
    bool Judge(CRegionDenoiseBase& denoiser, const cv::Rect& R) const {
        const InkIntegral ink(binary);
        const RegionContext context{grey, binary, ink};
        return denoiser.IsNoise(context, R, ink.Count(R));
    }
};

void Prime(CRegionDenoiseBase& d, int sizeClass, int contentRelation, cv::Point centroid = {0, 0},
           cv::Rect reference = {}) {
    d.SetRegion(cv::Rect(0, 0, 10, 10));
    d.SetScale(1.0f);
    d.SetCentroid(centroid);
    d.SetReference(reference);
    d.SetContentRelation(contentRelation);
    d.SetSizeClass(sizeClass);
}

TEST(RegionDenoise, EdgeJudgesSmallBlobsAndBlobsAwayFromContentWithoutImagesOrOcr) {
    FixedOcr ocr("7", 99);
    CRegionEdgeDenoise edge;
    const cv::Mat none;
    const InkIntegral noInk(none);
    const RegionContext empty{none, none, noInk};
    Prime(edge, 1, 0);
    EXPECT_TRUE(edge.IsNoise(empty, cv::Rect(5, 5, 4, 4), 16));  // small: noise before any test
    Prime(edge, 3, 3);
    EXPECT_TRUE(edge.IsNoise(empty, cv::Rect(5, 5, 4, 4), 16));  // away from content: noise
    Prime(edge, 2, 1);
    EXPECT_FALSE(edge.IsNoise(empty, cv::Rect(5, 5, 4, 4), 16));  // other rules need the images
    EXPECT_EQ(ocr.calls, 0);
}

TEST(RegionDenoise, FooterAwayFromContentAsksOcrMoreSurelyOutsideThePageNumberPlace) {
    struct Case {
        const char* name;
        bool atPageNumber;
        std::string text;
        int confidence;
        bool noise;
    };
    const Case cases[] = {
        {"page-number place, digit at 40", true, "3", 40, false},
        {"page-number place, thin stroke at 40", true, "l", 40, false},
        {"page-number place, digit at 39", true, "3", 39, true},
        {"page-number place, letter", true, "A", 90, true},
        {"elsewhere, digit at 70", false, "3", 70, false},
        {"elsewhere, digit at 69", false, "3", 69, true},
        {"elsewhere, thin stroke at 90", false, "l", 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedOcr ocr(c.text, c.confidence);
        Page page;
        // centroid at 50 % (or 30 %) of the width and 93 % of the height
        const int x = c.atPageNumber ? 495 : 295;
        const cv::Rect blob = page.Blob(cv::Rect(x, 1295, 10, 10));
        CRegionFooterDenoise footer;
        Prime(footer, 2, 3, cv::Point(x + 5, 1302));
        EXPECT_EQ(page.Judge(footer, blob), c.noise);
        EXPECT_EQ(ocr.calls, 1);
    }
}

TEST(RegionDenoise, FooterSmallBlobAtThePageNumberPlaceIsNoiseOnceIsolated) {
    FixedOcr ocr("3", 99);
    Page page;
    const cv::Rect blob = page.Blob(cv::Rect(495, 1295, 4, 4));
    CRegionFooterDenoise footer;
    Prime(footer, 1, 3, cv::Point(497, 1302));
    EXPECT_TRUE(page.Judge(footer, blob));
    EXPECT_FALSE(footer.IsDeferred());
    page.Blob(cv::Rect(500, 1295, 4, 4));  // a neighbour within max(width, height)
    Prime(footer, 1, 3, cv::Point(497, 1302));
    EXPECT_FALSE(page.Judge(footer, blob));
    EXPECT_TRUE(footer.IsDeferred());
    EXPECT_EQ(ocr.calls, 0);
}

TEST(RegionDenoise, TableBlobAtTheCellsCentreLineIsNeverNoise) {
    FixedOcr ocr("", 0, false);
    Page page;
    const cv::Rect cell(100, 100, 200, 100);  // centre (200, 150)
    struct Case {
        const char* name;
        cv::Point at;  // top-left of a 6 x 6 blob
        bool noise;
    };
    const Case cases[] = {{"centre column", {197, 110}, false},
                          {"centre row", {120, 147}, false},
                          {"away from both", {120, 110}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page fresh;
        const cv::Rect blob = fresh.Blob(cv::Rect(c.at, cv::Size(6, 6)));
        CRegionTableDenoise table;
        Prime(table, 1, 3, c.at + cv::Point(3, 3), cell);
        table.SetTableRelation(1);
        EXPECT_EQ(fresh.Judge(table, blob), c.noise);
    }
}

TEST(RegionDenoise, MainLargeBlobThatIsNotIsolatedIsRejectedWithoutDeferral) {
    FixedOcr ocr("", 0, false);
    Page page;
    const cv::Rect blob = page.Blob(cv::Rect(400, 400, 12, 12));
    page.Blob(cv::Rect(414, 400, 12, 12));  // as much ink right beside it
    CRegionMainDenoise main;
    Prime(main, 3, 3);
    EXPECT_FALSE(page.Judge(main, blob));
    EXPECT_FALSE(main.IsDeferred());
    // a medium blob in the same place is deferred instead
    Prime(main, 2, 3);
    EXPECT_FALSE(page.Judge(main, blob));
    EXPECT_TRUE(main.IsDeferred());
    // priming for the next blob lowers the flag: a blob rejected without deferral reports so
    Prime(main, 3, 3);
    EXPECT_FALSE(page.Judge(main, blob));
    EXPECT_FALSE(main.IsDeferred());
}

TEST(RegionDenoise, MainAloneBlobAwayFromContentIsNoiseUnlessOcrReadsIt) {
    Page page;
    const cv::Rect blob = page.Blob(cv::Rect(400, 400, 12, 12));
    CRegionMainDenoise main;
    {
        FixedOcr ocr("", 0, false);
        Prime(main, 2, 3);
        EXPECT_TRUE(page.Judge(main, blob));
        EXPECT_EQ(ocr.calls, 1);
    }
    {
        FixedOcr ocr("8", 80);
        Prime(main, 2, 3);
        EXPECT_FALSE(page.Judge(main, blob));
    }
}

TEST(RegionDenoise, DotInsideALineOfTextIsDeferredNotReported) {
    FixedOcr ocr("", 0, false);
    Page page;
    // a line of glyph-sized blobs with a small dot among them
    for (int x = 100; x < 700; x += 30) page.Blob(cv::Rect(x, 500, 20, 30));
    const cv::Rect dot = page.Blob(cv::Rect(402, 525, 5, 5));
    const cv::Rect line(95, 495, 630, 40);
    CRegionMainDenoise main;
    Prime(main, 1, 0, cv::Point(404, 527), line);
    EXPECT_FALSE(page.Judge(main, dot));
    EXPECT_TRUE(main.IsDeferred());
}

}  // namespace
