/*
 * Checks that page records survive being written as JSON lines and read back, and that
 * MergeRecordFiles joins shard files into one list. Page builds a small record with fixed size and
 * time, and RichPage adds one detector of each finding shape plus a failed one. Records are
 * written with ToJsonLine, parsed with ParseRecordLine, and merged from files whose lines
 * WriteLines writes. The merge tests check the order of the result, which of two runs of a page is
 * kept, the duplicate count, and that each error names its file and line.
 */
#include "RecordMerger.h"

#include <gtest/gtest.h>

#include <fstream>

#include "HtmlReport.h"
#include "JsonRecord.h"
#include "PagecleanTestSupport.h"

namespace pageclean {
namespace {

// The stem comes from the input's file name without folder or extension, so "scans/x.tif" gives
// "x". pageCount is pageIndex + 1, which makes the page the last one of its file. Size, channels
// and time are fixed so that two records built from the same arguments give equal lines.
PageRecord Page(const std::string& input, size_t item, int pageIndex = 0) {
    PageRecord r;
    r.input = input;
    r.item = item;
    r.outputStem = std::filesystem::path(input).stem().string();
    r.pageIndex = pageIndex;
    r.pageCount = pageIndex + 1;
    r.rows = 300;
    r.cols = 200;
    r.channels = 3;
    r.milliseconds = 12.5;
    return r;
}

// A record with a finding of every shape, detectors in an order that is not alphabetical.
PageRecord RichPage() {
    // The input holds a space and double quotes, so the line must escape them to read back.
    // pageIndex 1 gives pageCount 2.
    PageRecord r = Page("scans/a page \"quoted\".tif", 7, 1);
    r.notes = {"16-bit page reduced to 8 bits"};
    r.outputs = {"out/a page-p2.tif"};
    DetectorResult skew;
    skew.shape = FindingShape::Angle;
    skew.name = "skew";
    skew.found = true;
    skew.angle = -1.25;
    DetectorResult borders;
    borders.name = "borders";
    borders.found = true;
    borders.rects = {{0, 0, 10, 300}, {190, 0, 10, 300}};
    borders.guarded = true;  // as clean writes it: what was erased, what was kept and why
    borders.erased = {{0, 0, 10, 300}};
    borders.kept = {{{190, 0, 10, 300}, "part of a text line"}};
    DetectorResult holes;
    holes.shape = FindingShape::Circles;
    holes.name = "holes";
    holes.found = true;
    holes.circles.push_back(cv::Vec3f(20.5f, 40.0f, 6.5f));
    DetectorResult cut;
    cut.shape = FindingShape::Line;
    cut.name = "cutline";
    cut.found = true;
    cut.lines.push_back(cv::Vec4i(100, 0, 101, 299));
    DetectorResult outline;
    outline.shape = FindingShape::Corners;
    outline.name = "outline";
    outline.found = true;
    outline.points = {{1, 2}, {198, 2}, {198, 297}, {1, 297}};
    DetectorResult tables;
    tables.name = "tables";
    tables.found = true;
    tables.rects = {{5, 5, 50, 50}};
    tables.subRects = {{5, 5, 25, 25}};
    DetectorResult type;
    type.shape = FindingShape::Values;
    type.name = "pagetype";
    type.found = true;
    type.values = {{"type", "1"}, {"label", "table page"}, {"confident", "true"}};
    // This detector has only an error and no found flag, so the line must also carry a detector
    // that failed.
    DetectorResult failed;
    failed.name = "specks";
    failed.error = "out of memory";
    r.detectors = {skew, borders, holes, cut, outline, tables, type, failed};
    r.review = {"erased 3.0 % of the ink inside the content"};
    r.erasedContentShare = 0.03;
    r.guardMilliseconds = 12.5;
    return r;
}

// Each file is truncated first, and each record ends with a newline so the merger sees one record
// per line.
void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const auto& line : lines) out << line << '\n';
}

TEST(PagecleanRecords, ALineReadBackIsWrittenAgainByteForByte) {
    // The plain record checks that a record with only default findings also reads back unchanged.
    for (const PageRecord& original : {RichPage(), Page("plain.png", 1)}) {
        const std::string line = ToJsonLine(original);
        ReadRecord read;
        std::string error;
        ASSERT_TRUE(ParseRecordLine(line, read, error)) << error;
        // Comparing the rewritten line, not single fields, checks every field and the detectors'
        // order at once.
        EXPECT_EQ(ToJsonLine(read.record), line);
        EXPECT_EQ(PageStem(read.record), PageStem(original)) << "the report's picture names need the stem";
    }
}

TEST(PagecleanRecords, MergeRestoresInputOrderAndPrefersPagesThatWereDone) {
    TestFolder dir;
    // Two shards of a five-file list: shard 1 has items 1, 3, 5; shard 2 has items 2 and 4, and
    // its second run (after a cancel) skipped item 2 and did item 4.
    PageRecord skipped = Page("p2.png", 2);
    // This is item 2 as the second run of shard 2 wrote it: present but not done, because its
    // outputs already existed.
    skipped.skipped = "outputs exist";
    WriteLines(dir.path / "task-0.jsonl",
               {ToJsonLine(Page("p1.png", 1)), ToJsonLine(Page("p3.png", 3)), ToJsonLine(Page("p5.png", 5))});
    WriteLines(dir.path / "task-1-first.jsonl", {ToJsonLine(Page("p2.png", 2))});
    WriteLines(dir.path / "task-1-again.jsonl", {ToJsonLine(skipped), ToJsonLine(Page("p4.png", 4))});

    // The files are passed out of item order, and the skipped copy of item 2 comes before the done
    // one. The result can only be in input order if the merger sorts by item number.
    const MergeResult merged =
        MergeRecordFiles({(dir.path / "task-1-again.jsonl").string(), (dir.path / "task-0.jsonl").string(),
                          (dir.path / "task-1-first.jsonl").string()});
    EXPECT_TRUE(merged.errors.empty());
    EXPECT_EQ(merged.duplicates, 0u);
    ASSERT_EQ(merged.records.size(), 5u);
    for (size_t i = 0; i < merged.records.size(); ++i) {
        // Position i holds item i + 1, so the inputs run p1.png to p5.png.
        EXPECT_EQ(merged.records[i].record.input, "p" + std::to_string(i + 1) + ".png");
        EXPECT_FALSE(merged.records[i].skipped)
            << "the run that did the page is kept, not the one that skipped it";
    }
}

TEST(PagecleanRecords, MergeReportsUnreadableLinesAndPagesDoneTwice) {
    TestFolder dir;
    WriteLines(dir.path / "a.jsonl", {ToJsonLine(Page("p1.png", 1)), "{\"input\": \"cut off", "[1, 2]"});
    WriteLines(dir.path / "b.jsonl", {ToJsonLine(Page("p1.png", 1))});
    // missing.jsonl is never written, so reading it fails as a whole file.
    const MergeResult merged =
        MergeRecordFiles({(dir.path / "a.jsonl").string(), (dir.path / "b.jsonl").string(),
                          (dir.path / "missing.jsonl").string()});
    ASSERT_EQ(merged.records.size(), 1u);
    // Item 1 is done in both a.jsonl and b.jsonl: one copy is kept and the other is counted.
    EXPECT_EQ(merged.duplicates, 1u);
    ASSERT_EQ(merged.errors.size(), 3u);
    // The errors come in the order the files were given, and within a file in line order.
    EXPECT_NE(merged.errors[0].find("a.jsonl:2"), std::string::npos) << merged.errors[0];
    EXPECT_NE(merged.errors[1].find("a.jsonl:3"), std::string::npos) << merged.errors[1];
    EXPECT_NE(merged.errors[2].find("missing.jsonl"), std::string::npos) << merged.errors[2];
}

}  // namespace
}  // namespace pageclean
