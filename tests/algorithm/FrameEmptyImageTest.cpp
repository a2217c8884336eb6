// Every algorithm starts from its documented member values, and an empty image (no pixel data,
// or no elements) makes Excute answer false without touching the object: the getters then
// still give the constructor values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Algorithm.h"
#include "FrameProbes.h"

namespace {

// Constructor values that the getters must still return after a failed run.
const cv::Vec4i kZeroLine(0, 0, 0, 0);
const cv::Rect kZeroRect(0, 0, 0, 0);

TEST(FrameEmptyImage, DeskewKeepsZeroAngle) {
    // Each empty case carries a name, which SCOPED_TRACE attaches to any failure inside the loop.
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        CImageAlgorithmDeskew deskew;
        EXPECT_FALSE(deskew.Excute(empty.image));
        EXPECT_EQ(deskew.GetSkewAngle(), 0.0f);
    }
}

TEST(FrameEmptyImage, OuterContourKeepsEmptyCornerList) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        OuterContourProbe contour;
        // The corner list is checked before Excute as well as after it, so the later check shows
        // that the failed run left the list alone.
        EXPECT_TRUE(contour.outerPoints.empty());
        EXPECT_FALSE(contour.Excute(empty.image));
        EXPECT_TRUE(contour.GetOuterPoints().empty());
    }
}

TEST(FrameEmptyImage, AutoCutLineKeepsZeroVerticalLine) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        AutoCutLineProbe cut;
        // These starting values are read before the run so that the reads after it can show that
        // nothing changed.
        EXPECT_EQ(cut.scale, 1.0f);
        EXPECT_TRUE(cut.allLines.empty());
        EXPECT_TRUE(cut.verticalLines.empty());
        EXPECT_TRUE(cut.horizontalLines.empty());
        EXPECT_FALSE(cut.Excute(empty.image));
        EXPECT_EQ(cut.GetAuotCutLine(), kZeroLine);
        // The vertical flag is already true on a fresh object. A zero line from (0, 0) to (0, 0)
        // has its centre at (0.0, 0.0).
        EXPECT_TRUE(cut.IsVerticalCutLines());
        EXPECT_EQ(cut.GetAuotCutLineCenterPoint(), cv::Point2f(0.0f, 0.0f));
        EXPECT_EQ(cut.scale, 1.0f);
        EXPECT_TRUE(cut.allLines.empty());
    }
}

TEST(FrameEmptyImage, BlackBorderKeepsDefaultsAndEmptyLists) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        BlackBorderProbe border;
        EXPECT_FALSE(border.Excute(empty.image));
        EXPECT_TRUE(border.GetBlackBorderRegions().empty());
        EXPECT_TRUE(border.pageNumRegions.empty());
        // The defaults are read after the failed run, so each check proves two things at once: the
        // constructor value, and that the run did not overwrite it.
        EXPECT_EQ(border.lightThreshold, 220);
        EXPECT_EQ(border.scale, 1.0f);
        EXPECT_EQ(border.darkLimit, 200);
        EXPECT_EQ(border.largeDarkLimit, 2000);
        EXPECT_EQ(border.mediumSize, 50);
        EXPECT_EQ(border.smallSize, 30);
        EXPECT_EQ(border.thinSize, 10);
        EXPECT_EQ(border.pageNumSize, 35);
        EXPECT_FLOAT_EQ(border.marginRatio, 0.08f);
        EXPECT_EQ(border.maskDistance, 8);
        EXPECT_EQ(border.contentLeft, 0);
        EXPECT_EQ(border.contentRight, 0);
        EXPECT_EQ(border.contentTop, 0);
        EXPECT_EQ(border.contentBottom, 0);
    }
}

TEST(FrameEmptyImage, DespeckleKeepsDefaultsAndEmptyList) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        DespeckleProbe despeckle;
        EXPECT_FALSE(despeckle.Excute(empty.image));
        EXPECT_TRUE(despeckle.GetSpeckleRegions().empty());
        EXPECT_EQ(despeckle.lightThreshold, 220.0);
        EXPECT_EQ(despeckle.rowGap, 20);
    }
}

TEST(FrameEmptyImage, PinholeKeepsDefaultsAndEmptyList) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        PinholeProbe pinhole;
        EXPECT_FALSE(pinhole.Excute(empty.image));
        EXPECT_TRUE(pinhole.GetPinholeRegions().empty());
        EXPECT_EQ(pinhole.scale, 1.0f);
    }
}

// Mark removal sets its size factor and limits at the start of a run; an empty image must stop
// the run before that, so limits left by an earlier page survive.
TEST(FrameEmptyImage, MarkKeepsLimitsOfEarlierRun) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        MarkProbe mark;
        EXPECT_EQ(mark.rate, 1.0f);
        EXPECT_EQ(mark.lightThreshold, 220);
        EXPECT_FLOAT_EQ(mark.marginRatio, 0.1f);
        EXPECT_EQ(mark.minDark, 200);
        EXPECT_EQ(mark.maxDark, 3000);
        EXPECT_EQ(mark.maskDistance, 8);

        // Every value here differs from the constructor's, for example a rate of 0.5 against 1.0.
        // A run that reset its limits before noticing the empty image would show the constructor
        // values below.
        mark.rate = 0.5f;
        mark.minDark = 100;
        mark.maxDark = 1500;
        mark.maskDistance = 4;
        mark.markRegions = {cv::Rect(1, 2, 3, 4)};
        EXPECT_FALSE(mark.Excute(empty.image));
        EXPECT_EQ(mark.rate, 0.5f);
        EXPECT_EQ(mark.minDark, 100);
        EXPECT_EQ(mark.maxDark, 1500);
        EXPECT_EQ(mark.maskDistance, 4);
        EXPECT_EQ(mark.GetMarkRegions(), std::vector<cv::Rect>{cv::Rect(1, 2, 3, 4)});
    }
}

TEST(FrameEmptyImage, StampLeavesRegionAndOutputUntouched) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        CImageAlgorithmRemoveStamp stamp;
        cv::Rect region(5, 6, 7, 8);
        // The output starts as a 4 by 4 three-channel image with every pixel set to (1, 2, 3).
        cv::Mat out(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));
        const uchar* outData = out.data;
        EXPECT_FALSE(stamp.Excute(empty.image, region, out));
        EXPECT_EQ(region, cv::Rect(5, 6, 7, 8));
        // A matching data pointer shows the output was not reallocated, and the pixel check below
        // shows it was not written in place.
        EXPECT_EQ(out.data, outData);
        EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
    }
}

TEST(FrameEmptyImage, FindTableLeavesOutputsAndListsUntouched) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        // Both cell-info modes must refuse an empty image in the same way.
        for (bool buildCellInfo : {false, true}) {
            FindTableProbe table(buildCellInfo);
            EXPECT_EQ(table.scale, 1.0f);
            EXPECT_EQ(table.buildCellInfo, buildCellInfo);
            EXPECT_EQ(table.lineWidthLimit, 5);
            EXPECT_EQ(table.maxJointArea, 100);
            EXPECT_EQ(table.jointAlignTolerance, 10);
            EXPECT_TRUE(table.subTableParents.empty());

            cv::Mat lineImage(3, 3, CV_8UC1, cv::Scalar(7));
            // The cell map starts with one rect under key 0, and it must come back with exactly
            // that content.
            CImageAlgorithmFindTable::TableCellMap cells{{0u, {cv::Rect(1, 1, 2, 2)}}};
            EXPECT_FALSE(table.Excute(empty.image, lineImage, cells));
            EXPECT_EQ(lineImage.at<uchar>(1, 1), 7);
            // ASSERT stops the test before cells[0], which on a std::map would otherwise insert a
            // new empty entry when the key is missing.
            ASSERT_EQ(cells.size(), 1u);
            EXPECT_EQ(cells[0], std::vector<cv::Rect>{cv::Rect(1, 1, 2, 2)});
            std::vector<TableCellBuildInfo> infos(2);
            EXPECT_TRUE(table.GetTables(infos).empty());
            EXPECT_TRUE(infos.empty());
        }
    }
}

TEST(FrameEmptyImage, FindTableDefaultConstructorBuildsNoCellInfo) {
    FindTableProbe table;
    EXPECT_FALSE(table.buildCellInfo);
}

TEST(FrameEmptyImage, MainRegionKeepsZeroBodiesAndEmptyLists) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        MainRegionProbe region(FIND_ALL_REGIONS);
        // FIND_ALL_REGIONS is stored in option as the value 3.
        EXPECT_EQ(region.option, 3);
        EXPECT_EQ(region.scale, 1.0f);
        EXPECT_FALSE(region.textVertical);

        cv::Mat lineImage(3, 3, CV_8UC1, cv::Scalar(7));
        // The cell map starts empty, and a failed run must not add entries to it.
        CImageAlgorithmFindMainRegion::TableCellMap cells;
        EXPECT_FALSE(region.Excute(empty.image, lineImage, cells));
        EXPECT_EQ(lineImage.at<uchar>(1, 1), 7);
        EXPECT_TRUE(cells.empty());
        EXPECT_EQ(region.GetMainBody(true), kZeroRect);
        EXPECT_EQ(region.GetMainBody(false), kZeroRect);
        EXPECT_TRUE(region.GetTables().empty());
        EXPECT_TRUE(region.GetContents().empty());
    }
}

TEST(FrameEmptyImage, MainRegionDefaultConstructorFindsTablesAndContents) {
    MainRegionProbe region;
    EXPECT_EQ(region.option, FIND_TABLES_AND_CONTENTS);
}

TEST(FrameEmptyImage, DenoiseKeepsDefaultsAndEmptyList) {
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        DenoiseProbe denoise(2479, 3508);
        EXPECT_FALSE(denoise.Excute(empty.image));
        EXPECT_TRUE(denoise.GetNoiseRegions().empty());
        // The threshold and the smear distance are never scaled, so they keep these values
        // whatever page sides are given.
        EXPECT_EQ(denoise.binaryThreshold, 240.0);
        EXPECT_EQ(denoise.smearDistance, 20);
    }
}

TEST(FrameEmptyImage, FindNoiseKeepsNoiseListForEveryType) {
    const std::vector<cv::Rect> earlier{cv::Rect(10, 20, 3, 3)};
    for (EmptyImage& empty : EmptyImages()) {
        SCOPED_TRACE(empty.name);
        // Each of the type values 0 through 4 is cast to Denoise_Type and tried in turn. Every one
        // of them must fail and leave the earlier noise list in place.
        for (int type = 0; type <= 4; ++type) {
            FindNoiseProbe noise(2479, 3508);
            noise.noiseRegions = earlier;
            // The excluded rect is all zero and goes in by reference alongside the image and type.
            cv::Rect excluded(0, 0, 0, 0);
            EXPECT_FALSE(noise.Excute(empty.image, excluded, static_cast<Denoise_Type>(type)))
                << "type " << type;
            EXPECT_EQ(noise.GetNoiseRegions(), earlier) << "type " << type;
        }
    }
}

}  // namespace
