// A copy of an algorithm object (copy constructor or copy assignment) owns its own lists:
// changing the original afterwards leaves the copy as it was.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <tuple>
#include <vector>

#include "FrameProbes.h"

namespace {

// Fills the original, copies it both ways, then changes the original's lists in place and
// checks that neither copy follows. snapshot reads everything the copies must keep.
template <class Object, class Make, class Fill, class Change, class Snapshot>
void ExpectCopiesOwnTheirLists(Make make, Fill fill, Change change, Snapshot snapshot) {
    Object original = make();
    fill(original);
    const auto filled = snapshot(original);

    // Copy construction is exercised here, before the original changes, so a copy that only shares
    // the original's storage would still match at this point and be caught only after the change.
    Object copied(original);
    // Building the target from make() first makes the next line a real copy assignment; writing
    // Object assigned = original would run the copy constructor a second time instead.
    Object assigned = make();
    assigned = original;
    // Both copies must hold the filled values before anything changes, so that a later mismatch
    // can only come from the change to the original.
    EXPECT_EQ(snapshot(copied), filled);
    EXPECT_EQ(snapshot(assigned), filled);

    // Each change edits the original's lists in place, through element edits, push_back, pop_back
    // or clear, rather than assigning new lists. A copy that shares storage with the original
    // would see these edits.
    change(original);
    // If the change did not alter the snapshot, the two checks below would pass no matter how
    // copying works. ASSERT stops the test here so that no such empty pass is reported.
    ASSERT_NE(snapshot(original), filled) << "the change must be visible in the original";
    EXPECT_EQ(snapshot(copied), filled);
    EXPECT_EQ(snapshot(assigned), filled);
}

TEST(FrameCopy, OuterContourCopiesOwnCorners) {
    ExpectCopiesOwnTheirLists<OuterContourProbe>([] { return OuterContourProbe(); },
                                                 [](OuterContourProbe& o) {
                                                     // Four points go in, so that the change can both
                                                     // edit the first point and drop the last one.
                                                     o.outerPoints = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
                                                 },
                                                 [](OuterContourProbe& o) {
                                                     // Editing one coordinate of the first point catches
                                                     // shared element storage. The pop_back on the next
                                                     // line catches a shared size.
                                                     o.outerPoints[0].x = 100;
                                                     o.outerPoints.pop_back();
                                                 },
                                                 [](OuterContourProbe& o) { return o.GetOuterPoints(); });
}

TEST(FrameCopy, AutoCutLineCopiesOwnLineLists) {
    ExpectCopiesOwnTheirLists<AutoCutLineProbe>(
        [] { return AutoCutLineProbe(); },
        [](AutoCutLineProbe& o) {
            // The cut line and the vertical flag are only set and never changed. The snapshot
            // still reads them, so they must survive both kinds of copy as plain values.
            o.cutLine = cv::Vec4i(1, 2, 3, 4);
            o.verticalCutLines = false;
            o.allLines = {cv::Vec4i(0, 0, 10, 0), cv::Vec4i(5, 0, 5, 10)};
            o.horizontalLines = {cv::Vec4i(0, 0, 10, 0)};
            o.verticalLines = {cv::Vec4i(5, 0, 5, 10)};
        },
        [](AutoCutLineProbe& o) {
            // This touches each of the three lists in a different way: the third value of the
            // first line becomes 99, the horizontal list goes from 1 entry to 0, and the vertical
            // list grows from 1 entry to 2.
            o.allLines[0][2] = 99;
            o.horizontalLines.clear();
            o.verticalLines.push_back(cv::Vec4i(7, 0, 7, 10));
        },
        [](AutoCutLineProbe& o) {
            // The lambda returns a std::tuple by value, so filled keeps its own copy of every
            // list. The getter name is used exactly as the class spells it.
            return std::make_tuple(o.GetAuotCutLine(), o.IsVerticalCutLines(), o.allLines, o.horizontalLines,
                                   o.verticalLines);
        });
}

TEST(FrameCopy, BlackBorderCopiesOwnBothLists) {
    ExpectCopiesOwnTheirLists<BlackBorderProbe>(
        [] { return BlackBorderProbe(); },
        [](BlackBorderProbe& o) {
            // Both lists hold one rect each. pageNumRegions has no getter here, so the snapshot
            // reads the member directly.
            o.borderRegions = {cv::Rect(0, 0, 10, 100)};
            o.pageNumRegions = {cv::Rect(50, 90, 8, 8)};
        },
        [](BlackBorderProbe& o) {
            o.borderRegions[0].width = 1;
            // Appending a default rect grows pageNumRegions from 1 entry to 2, while the line
            // above narrows the single border rect from width 10 to 1.
            o.pageNumRegions.push_back(cv::Rect());
        },
        [](BlackBorderProbe& o) { return std::make_tuple(o.GetBlackBorderRegions(), o.pageNumRegions); });
}

TEST(FrameCopy, DespeckleCopiesOwnSpecks) {
    ExpectCopiesOwnTheirLists<DespeckleProbe>(
        [] { return DespeckleProbe(); }, [](DespeckleProbe& o) { o.speckleRegions = {cv::Rect(1, 1, 2, 2)}; },
        [](DespeckleProbe& o) { o.speckleRegions[0].y = 40; },
        [](DespeckleProbe& o) { return o.GetSpeckleRegions(); });
}

TEST(FrameCopy, PinholeCopiesOwnCircles) {
    // The circle is stored as a Point3f. The change edits only its z value, from 15 to 1, which
    // shows whether the list's elements are shared.
    ExpectCopiesOwnTheirLists<PinholeProbe>(
        [] { return PinholeProbe(); }, [](PinholeProbe& o) { o.pinholes = {cv::Point3f(100, 200, 15)}; },
        [](PinholeProbe& o) { o.pinholes[0].z = 1; }, [](PinholeProbe& o) { return o.GetPinholeRegions(); });
}

TEST(FrameCopy, MarkCopiesOwnMarks) {
    // Clearing the only mark empties the original's list, so each copy must still hold the one
    // rect (3, 3, 30, 4).
    ExpectCopiesOwnTheirLists<MarkProbe>(
        [] { return MarkProbe(); }, [](MarkProbe& o) { o.markRegions = {cv::Rect(3, 3, 30, 4)}; },
        [](MarkProbe& o) { o.markRegions.clear(); }, [](MarkProbe& o) { return o.GetMarkRegions(); });
}

TEST(FrameCopy, FindTableCopiesOwnTablesRecordsAndParents) {
    // The true argument is the cell-info flag, which the empty-image tests read back as
    // buildCellInfo.
    ExpectCopiesOwnTheirLists<FindTableProbe>([] { return FindTableProbe(true); },
                                              [](FindTableProbe& o) {
                                                  // A single record sets cells, grid and a span list
                                                  // under key 1000. This lets the change reach into
                                                  // containers nested inside the record, which a copy
                                                  // of only the outer vector would still share.
                                                  TableCellBuildInfo record;
                                                  record.cells = {cv::Rect(0, 0, 5, 5)};
                                                  record.grid = {{0}};
                                                  record.spans[1000] = {{0, 1}};
                                                  o.cellInfos = {record};
                                                  o.tables = {cv::Rect(0, 0, 10, 10), cv::Rect(2, 2, 5, 5)};
                                                  o.subTableParents = {{1u, 0u}};
                                              },
                                              [](FindTableProbe& o) {
                                                  o.cellInfos[0].cells[0].width = 50;
                                                  o.cellInfos[0].grid[0].push_back(1);
                                                  // Clearing the span list under key 1000 shows up in
                                                  // the snapshot as that list's size dropping from 1
                                                  // to 0.
                                                  o.cellInfos[0].spans[1000].clear();
                                                  o.tables.pop_back();
                                                  o.subTableParents[1u] = 7u;
                                              },
                                              [](FindTableProbe& o) {
                                                  std::vector<TableCellBuildInfo> infos;
                                                  // GetTables returns the tables and also fills infos
                                                  // through its argument. The empty-image test shows
                                                  // it empties a pre-filled vector, so infos here
                                                  // holds only what the object reports.
                                                  std::vector<cv::Rect> tables = o.GetTables(infos);
                                                  std::vector<std::vector<cv::Rect>> cells;
                                                  std::vector<std::vector<std::vector<int>>> grids;
                                                  std::vector<size_t> spanSizes;
                                                  for (const TableCellBuildInfo& info : infos) {
                                                      cells.push_back(info.cells);
                                                      grids.push_back(info.grid);
                                                      for (const auto& span : info.spans)
                                                          spanSizes.push_back(span.second.size());
                                                  }
                                                  return std::make_tuple(tables, cells, grids, spanSizes,
                                                                         o.subTableParents);
                                              });
}

TEST(FrameCopy, MainRegionCopiesOwnBodiesAndLists) {
    ExpectCopiesOwnTheirLists<MainRegionProbe>(
        [] { return MainRegionProbe(FIND_ALL_REGIONS); },
        [](MainRegionProbe& o) {
            // mainBody and detectedBody get different rects, so the snapshot can tell them apart
            // when it reads GetMainBody with both flag values.
            o.mainBody = cv::Rect(1, 2, 3, 4);
            o.detectedBody = cv::Rect(5, 6, 7, 8);
            o.tables = {cv::Rect(0, 0, 9, 9)};
            o.contents = {cv::Rect(10, 10, 20, 5), cv::Rect(10, 20, 20, 5)};
        },
        [](MainRegionProbe& o) {
            o.mainBody.x = 50;
            o.tables.clear();
            // Together with the two lines above, this changes one field of a rect, empties one
            // list and edits the second entry of the other list.
            o.contents[1].height = 1;
        },
        [](MainRegionProbe& o) {
            return std::make_tuple(o.GetMainBody(true), o.GetMainBody(false), o.GetTables(), o.GetContents());
        });
}

TEST(FrameCopy, DenoiseCopiesOwnNoiseList) {
    // The page sides 2480 by 3508 give a size factor of 1 in the scale tests. This test only looks
    // at the noise list.
    ExpectCopiesOwnTheirLists<DenoiseProbe>(
        [] { return DenoiseProbe(2480, 3508); },
        [](DenoiseProbe& o) { o.noiseRegions = {cv::Rect(1, 1, 3, 3)}; },
        [](DenoiseProbe& o) { o.noiseRegions.push_back(cv::Rect(2, 2, 2, 2)); },
        [](DenoiseProbe& o) { return o.GetNoiseRegions(); });
}

TEST(FrameCopy, FindNoiseCopiesOwnNoiseList) {
    // Replacing the only entry with a default rect leaves the size at 1. Only a change of value
    // can then show the sharing.
    ExpectCopiesOwnTheirLists<FindNoiseProbe>(
        [] { return FindNoiseProbe(2480, 3508); },
        [](FindNoiseProbe& o) { o.noiseRegions = {cv::Rect(1, 1, 3, 3)}; },
        [](FindNoiseProbe& o) { o.noiseRegions[0] = cv::Rect(); },
        [](FindNoiseProbe& o) { return o.GetNoiseRegions(); });
}

}  // namespace
