// The frame every algorithm class keeps, as one typed test over all of them: an empty image gives
// the neutral result and touches nothing, the getters keep the constructor's values until a run
// finds something, and copies own their findings.
//
// A new algorithm class joins with one FrameContract specialisation and one entry in
// AlgorithmClasses: how to make it, how to run it on an image, what its getters report (as a
// comparable tuple), and how to put findings into it and change them (through its probe).
// CImageAlgorithmRemoveStamp keeps no findings (it writes its result into the caller's
// arguments); its empty-image answer is checked in FrameEmptyImageTest.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <tuple>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"

namespace {

// Runs every algorithm class through one set of typed tests, each of which reaches its class only
// through a FrameContract specialisation. The probe types expose protected fields through
// using-declarations, so Fill and Change can write findings directly; this one exposes the deskew
// scale and angle, and the others come from FrameProbes.h. Findings packs getters and raw fields
// into a tuple, which EXPECT_EQ compares whole against Constructed, so the two tuples must hold
// matching element types. Each test calls Make first; Fill comes before any snapshot of Findings,
// and Change comes only after copies have been taken.
struct DeskewProbe : CImageAlgorithmDeskew {
    using CImageAlgorithmDeskew::scale;
    using CImageAlgorithmDeskew::skewAngle;
};

// Declared but never defined, so a class listed in AlgorithmClasses without its own specialisation
// fails to compile.
template <class Algorithm>
struct FrameContract;

// The angle starts at 0.0f; Fill and Change set two different non-zero values, so the changed
// original can never equal the filled snapshot.
template <>
struct FrameContract<CImageAlgorithmDeskew> {
    using Object = DeskewProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) { return std::make_tuple(o.GetSkewAngle()); }
    static auto Constructed() { return std::make_tuple(0.0f); }
    static void Fill(Object& o) { o.skewAngle = 1.5f; }
    static void Change(Object& o) { o.skewAngle = -3.0f; }
};

// Change alters only the second point's y, which is enough to make the point vector compare
// unequal.
template <>
struct FrameContract<CImageAlgorithmFindOuterContour> {
    using Object = OuterContourProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) { return std::make_tuple(o.GetOuterPoints()); }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Point2f>()); }
    static void Fill(Object& o) { o.outerPoints = {{1, 2}, {3, 4}, {5, 6}, {7, 8}}; }
    static void Change(Object& o) { o.outerPoints[1].y = 40; }
};

// Findings mixes getters with the raw line lists. Change leaves cutLine alone, because editing the
// lists is already enough to make the tuple differ. A freshly made object reports a zero cut line,
// a vertical flag of true and a zero centre point.
template <>
struct FrameContract<CImageAlgorithmFindAutoCutLine> {
    using Object = AutoCutLineProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) {
        return std::make_tuple(o.GetAuotCutLine(), o.IsVerticalCutLines(), o.GetAuotCutLineCenterPoint(),
                               o.allLines, o.verticalLines, o.horizontalLines);
    }
    static auto Constructed() {
        const std::vector<cv::Vec4i> none;
        return std::make_tuple(cv::Vec4i(0, 0, 0, 0), true, cv::Point2f(0, 0), none, none, none);
    }
    static void Fill(Object& o) {
        o.cutLine = cv::Vec4i(10, 0, 12, 100);
        o.allLines = {cv::Vec4i(10, 0, 12, 100), cv::Vec4i(0, 50, 80, 50)};
        o.verticalLines = {cv::Vec4i(10, 0, 12, 100)};
        o.horizontalLines = {cv::Vec4i(0, 50, 80, 50)};
    }
    static void Change(Object& o) {
        o.allLines[0][1] = 7;
        o.verticalLines.clear();
        o.horizontalLines.push_back(cv::Vec4i(1, 2, 3, 4));
    }
};

// The page-number boxes have no getter here, so they are read as a field.
template <>
struct FrameContract<CImageAlgorithmRemoveBlackBorder> {
    using Object = BlackBorderProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) { return std::make_tuple(o.GetBlackBorderRegions(), o.pageNumRegions); }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Rect>(), std::vector<cv::Rect>()); }
    static void Fill(Object& o) {
        o.borderRegions = {cv::Rect(0, 0, 10, 100)};
        o.pageNumRegions = {cv::Rect(40, 90, 8, 8)};
    }
    static void Change(Object& o) {
        o.borderRegions[0].width = 3;
        o.pageNumRegions.clear();
    }
};

// pop_back leaves one of the two filled boxes, so the vectors differ in size.
template <>
struct FrameContract<CImageAlgorithmDespeckle> {
    using Object = DespeckleProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) { return std::make_tuple(o.GetSpeckleRegions()); }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Rect>()); }
    static void Fill(Object& o) { o.speckleRegions = {cv::Rect(5, 5, 2, 2), cv::Rect(9, 9, 1, 1)}; }
    static void Change(Object& o) { o.speckleRegions.pop_back(); }
};

template <>
struct FrameContract<CImageAlgorithmRemovePinhole> {
    using Object = PinholeProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) { return std::make_tuple(o.GetPinholeRegions()); }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Point3f>()); }
    static void Fill(Object& o) { o.pinholes = {cv::Point3f(50, 60, 12)}; }
    static void Change(Object& o) { o.pinholes[0].z = 1; }
};

// Besides the boxes, the tuple holds the tuning fields. They must still read 1.0, 200, 3000 and 8
// after construction, and must stay unchanged after an empty image.
template <>
struct FrameContract<CImageAlgorithmRemoveMark> {
    using Object = MarkProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) {
        return std::make_tuple(o.GetMarkRegions(), o.rate, o.minDark, o.maxDark, o.maskDistance);
    }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Rect>(), 1.0f, 200, 3000, 8); }
    static void Fill(Object& o) {
        o.markRegions = {cv::Rect(1, 1, 30, 30)};
        o.rate = 0.5f;
    }
    static void Change(Object& o) {
        o.markRegions.push_back(cv::Rect(2, 2, 3, 3));
        o.rate = 2.0f;
    }
};

// Run passes throwaway line and cell outputs, since only the object's own state is checked.
// Findings reduces each TableCellBuildInfo to its tableRect so the tuple stays comparable.
// Constructed builds the empty parent map with decltype, so its type follows the field.
template <>
struct FrameContract<CImageAlgorithmFindTable> {
    using Object = FindTableProbe;
    static Object Make() { return Object(true); }
    static bool Run(Object& o, cv::Mat& image) {
        cv::Mat lines;
        CImageAlgorithmFindTable::TableCellMap cells;
        return o.Excute(image, lines, cells);
    }
    static auto Findings(Object& o) {
        std::vector<TableCellBuildInfo> info;
        const std::vector<cv::Rect> tables = o.GetTables(info);
        std::vector<cv::Rect> recordRects;
        for (const TableCellBuildInfo& record : info) recordRects.push_back(record.tableRect);
        return std::make_tuple(tables, recordRects, o.subTableParents);
    }
    static auto Constructed() {
        return std::make_tuple(std::vector<cv::Rect>(), std::vector<cv::Rect>(),
                               decltype(Object::subTableParents)());
    }
    static void Fill(Object& o) {
        o.tables = {cv::Rect(10, 10, 100, 50)};
        TableCellBuildInfo record;
        record.tableRect = cv::Rect(10, 10, 100, 50);
        o.cellInfos = {record};
    }
    static void Change(Object& o) {
        o.tables[0].x = 0;
        o.cellInfos[0].tableRect.y = 0;
    }
};

// The main body is read twice, once with each flag value, so both forms must keep the
// constructor's empty rectangle.
template <>
struct FrameContract<CImageAlgorithmFindMainRegion> {
    using Object = MainRegionProbe;
    static Object Make() { return Object(); }
    static bool Run(Object& o, cv::Mat& image) {
        cv::Mat lines;
        CImageAlgorithmFindMainRegion::TableCellMap cells;
        return o.Excute(image, lines, cells);
    }
    static auto Findings(Object& o) {
        return std::make_tuple(o.GetMainBody(true), o.GetMainBody(false), o.GetTables(), o.GetContents());
    }
    static auto Constructed() {
        return std::make_tuple(cv::Rect(), cv::Rect(), std::vector<cv::Rect>(), std::vector<cv::Rect>());
    }
    static void Fill(Object& o) {
        o.mainBody = cv::Rect(5, 5, 50, 50);
        o.tables = {cv::Rect(1, 1, 2, 2)};
        o.contents = {cv::Rect(3, 3, 4, 4)};
    }
    static void Change(Object& o) {
        o.mainBody.width = 1;
        o.tables.clear();
        o.contents[0].x = 9;
    }
};

// The constructor takes the page size as columns then rows, as an A4 scan at 300 dpi would be.
// Scale must read 1.0f right after construction.
template <>
struct FrameContract<CImageAlgorithmDenoise> {
    using Object = DenoiseProbe;
    static Object Make() { return Object(2479, 3508); }
    static bool Run(Object& o, cv::Mat& image) { return o.Excute(image); }
    static auto Findings(Object& o) { return std::make_tuple(o.GetNoiseRegions(), o.scale); }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Rect>(), 1.0f); }
    static void Fill(Object& o) { o.noiseRegions = {cv::Rect(1, 2, 3, 4)}; }
    static void Change(Object& o) { o.noiseRegions[0].height = 40; }
};

// Run uses an empty excluded rectangle and the document kind, the same call the DocDenoise tests
// make.
template <>
struct FrameContract<CImageAlgorithmFindNoise> {
    using Object = FindNoiseProbe;
    static Object Make() { return Object(2479, 3508); }
    static bool Run(Object& o, cv::Mat& image) {
        cv::Rect excluded;
        return o.Excute(image, excluded, DENOISE_DOCUMENT);
    }
    static auto Findings(Object& o) { return std::make_tuple(o.GetNoiseRegions(), o.scale); }
    static auto Constructed() { return std::make_tuple(std::vector<cv::Rect>(), 1.0f); }
    static void Fill(Object& o) { o.noiseRegions = {cv::Rect(1, 2, 3, 4)}; }
    static void Change(Object& o) { o.noiseRegions.clear(); }
};

// The fixture only gives each typed test the Contract alias for its class.
template <class Algorithm>
class FrameContractTest : public ::testing::Test {
protected:
    using Contract = FrameContract<Algorithm>;
};

using AlgorithmClasses =
    ::testing::Types<CImageAlgorithmDeskew, CImageAlgorithmFindOuterContour, CImageAlgorithmFindAutoCutLine,
                     CImageAlgorithmRemoveBlackBorder, CImageAlgorithmDespeckle, CImageAlgorithmRemovePinhole,
                     CImageAlgorithmRemoveMark, CImageAlgorithmFindTable, CImageAlgorithmFindMainRegion,
                     CImageAlgorithmDenoise, CImageAlgorithmFindNoise>;
// Instantiates each test below once per class in the list, with the class shown in the test name.
TYPED_TEST_SUITE(FrameContractTest, AlgorithmClasses);

// Checks a freshly made object before any run.
TYPED_TEST(FrameContractTest, GettersGiveTheConstructorValues) {
    using Contract = typename TestFixture::Contract;
    auto object = Contract::Make();
    EXPECT_EQ(Contract::Findings(object), Contract::Constructed());
    // Asking twice changes nothing.
    EXPECT_EQ(Contract::Findings(object), Contract::Constructed());
}

// EmptyImages yields named images; each is bound by non-const reference because Run takes a
// cv::Mat&.
TYPED_TEST(FrameContractTest, EmptyImageAnswersFalseAndTouchesNothing) {
    using Contract = typename TestFixture::Contract;
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        cv::Mat& image = empty.image;
        // A fresh object must answer false and still report exactly the constructed values.
        auto fresh = Contract::Make();
        EXPECT_FALSE(Contract::Run(fresh, image));
        EXPECT_EQ(Contract::Findings(fresh), Contract::Constructed());

        // Findings of an earlier page survive an empty one.
        auto used = Contract::Make();
        // A used object must keep its filled findings unchanged through a failed run on an empty
        // image.
        Contract::Fill(used);
        const auto before = Contract::Findings(used);
        EXPECT_FALSE(Contract::Run(used, image));
        EXPECT_EQ(Contract::Findings(used), before);
    }
}

// Takes the filled snapshot before any copying, so both copies are compared against the same
// values.
TYPED_TEST(FrameContractTest, CopiesOwnTheirFindings) {
    using Contract = typename TestFixture::Contract;
    auto original = Contract::Make();
    Contract::Fill(original);
    const auto filled = Contract::Findings(original);

    // Copy construction and copy assignment onto an already made object are both covered, because
    // each can share state on its own.
    auto copied(original);
    auto assigned = Contract::Make();
    assigned = original;
    EXPECT_EQ(Contract::Findings(copied), filled);
    EXPECT_EQ(Contract::Findings(assigned), filled);

    // Only the original is changed; the ASSERT_NE stops the test from passing without checking
    // anything if Change altered nothing.
    Contract::Change(original);
    ASSERT_NE(Contract::Findings(original), filled) << "the change must show in the original";
    EXPECT_EQ(Contract::Findings(copied), filled);
    EXPECT_EQ(Contract::Findings(assigned), filled);
}

}  // namespace
