// The pageclean program as a user runs it: the binary on generated pages in a temporary folder.

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <Algorithm.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "JsonRecord.h"
#include "PageAnalyser.h"
#include "PagecleanTestSupport.h"
#include "SamplePages.h"
#include "TestPages.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

// Timings differ from run to run; everything else of a record must not.
// The record with the numbers of one key replaced by a placeholder.
std::string WithoutNumbersOf(const std::string& json, const std::string& key) {
    // Matches only the exact form `"key": `. Example: `{"ms": 12.5, "x": 3}` with key "ms" becomes
    // `{"ms": T, "x": 3}`.
    const std::string field = "\"" + key + "\": ";
    std::string out;
    size_t i = 0;
    while (i < json.size()) {
        const size_t at = json.find(field, i);
        if (at == std::string::npos) {
            out.append(json, i, std::string::npos);
            break;
        }
        out.append(json, i, at - i);
        out += field + "T";
        i = at + field.size();
        while (i < json.size() && (std::isdigit(static_cast<unsigned char>(json[i])) || json[i] == '.')) ++i;
    }
    return out;
}

// Times and the memory peak vary from run to run.
std::string WithoutTimes(const std::string& json) {
    // The two passes handle independent keys, so their order does not matter.
    return WithoutNumbersOf(WithoutNumbersOf(json, "ms"), "peak_mb");
}

// The peak resident memory a record gives, or -1 without one.
double PeakOf(const std::string& json) {
    const size_t at = json.find("\"peak_mb\": ");
    // 11 is the length of `"peak_mb": `, so atof starts reading at the first character of the
    // number.
    return at == std::string::npos ? -1.0 : std::atof(json.c_str() + at + 11);
}

// Half-size A4 pages (150 dpi) keep the program tests quick.
cv::Mat SmallTextPage(unsigned seed, double skew) {
    testpages::TextPageOptions options;
    // Half of the 3508 × 2479 page at 300 dpi, rounded; the margins and spacing are scaled to
    // match.
    options.rows = 1754;
    options.cols = 1240;
    options.marginLeft = options.marginRight = 125;
    options.marginTop = options.marginBottom = 150;
    options.lineSpacing = 35;
    options.fontScale = 0.8;
    options.thickness = 2;
    options.seed = seed;
    cv::Mat page = testpages::DrawTextPage(options);
    // A skew of exactly zero returns the page unrotated.
    return skew == 0.0 ? page : testpages::SkewPage(page, skew);
}

TEST(PagecleanProgram, AnalyseWritesTheLibrarysFindingsForEveryPage) {
    TestFolder dir;
    std::vector<cv::Mat> pages = {SmallTextPage(1, 1.5), SmallTextPage(2, -2.0)};
    // Only the second page gets a border, so the two records differ by more than the angle.
    testpages::AddBlackBorder(pages[1], 60, 0, 0, 0);
    for (size_t i = 0; i < pages.size(); ++i)
        ASSERT_TRUE(cv::imwrite((dir.path / ("p" + std::to_string(i) + ".png")).string(), pages[i]));

    const RunResult run =
        RunProgram("analyse " + ShellQuote(dir.path.string()) + " --jobs 2 --quiet --json " +
                   ShellQuote((dir.path / "r.jsonl").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = ReadLines(dir.path / "r.jsonl");
    ASSERT_EQ(lines.size(), pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        PageRecord expected;
        expected.input = (dir.path / ("p" + std::to_string(i) + ".png")).string();
        expected.item = i + 1;
        expected.outputStem = "p" + std::to_string(i);
        expected.rows = pages[i].rows;
        expected.cols = pages[i].cols;
        expected.channels = 1;
        // The library is run in-process on the same image, so the program's findings must equal it
        // exactly apart from timings.
        expected.detectors = AnalysePage(pages[i]);
        // item counts from 1, and outputStem is the file name without its extension.
        EXPECT_EQ(WithoutTimes(lines[i]), WithoutTimes(ToJsonLine(expected)));
    }
    // The skew passed to SmallTextPage shows up unchanged as the measured angle.
    EXPECT_NE(lines[0].find("\"angle\": 1.5"), std::string::npos) << lines[0];
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed blocks in quarantine, so resident memory does not drop between pages
// and the peak comparison cannot work.
constexpr bool kFreedMemoryStaysResident = true;  // the sanitizer quarantines freed memory
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryStaysResident = true;
#else
constexpr bool kFreedMemoryStaysResident = false;
#endif
#else
constexpr bool kFreedMemoryStaysResident = false;
#endif

TEST(PagecleanProgram, RecordsGiveThePeakMemoryOfEachPage) {
    // The check for the sanitizer happens at compile time; without the sanitizer the test always
    // runs.
    if (kFreedMemoryStaysResident) GTEST_SKIP() << "freed pages stay resident under the address sanitizer";
    TestFolder dir;
    // A large page and a small one, one job: the peak restarts with each file, so the large
    // page's decoded size (about 45 MB in colour) shows in its record and not in the next one's.
    cv::Mat large(4000, 3800, CV_8UC3, cv::Scalar(250, 250, 250));
    // The text gives the skew detector something to measure on an otherwise blank page.
    cv::putText(large, "large", {400, 2000}, cv::FONT_HERSHEY_SIMPLEX, 20.0, cv::Scalar(0, 0, 0), 40);
    ASSERT_TRUE(cv::imwrite((dir.path / "a.png").string(), large));
    ASSERT_TRUE(cv::imwrite((dir.path / "b.png").string(), SmallTextPage(3, 0.0)));
    const RunResult run =
        RunProgram("analyse " + ShellQuote(dir.path.string()) + " --only skew --jobs 1 --quiet --json " +
                   ShellQuote((dir.path / "r.jsonl").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = ReadLines(dir.path / "r.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    const double largePeak = PeakOf(lines[0]);
    const double smallPeak = PeakOf(lines[1]);
    ASSERT_GT(largePeak, 0.0) << lines[0];
    ASSERT_GT(smallPeak, 0.0) << lines[1];
    // 4000 × 3800 × 3 / 1048576 ≈ 43.5 MB, so the gap between the peaks must exceed about 21.7 MB.
    constexpr double kLargeDecodedMegabytes = 4000.0 * 3800.0 * 3.0 / (1024.0 * 1024.0);
    EXPECT_GT(largePeak - smallPeak, kLargeDecodedMegabytes * 0.5)
        << "the small page's peak still counts the large one";
}

TEST(PagecleanProgram, CleanStraightensThePageWithinAFifthOfADegree) {
    TestFolder dir;
    cv::Mat page = SmallTextPage(3, 2.4);
    // A border is added so that the run with all steps has a border to remove as well as a skew to
    // correct.
    testpages::AddBlackBorder(page, 50, 0, 40, 0);
    ASSERT_TRUE(cv::imwrite((dir.path / "scan.png").string(), page));

    const RunResult run = RunProgram("clean " + ShellQuote((dir.path / "scan.png").string()) +
                                     " --all --quiet --out " + ShellQuote((dir.path / "out").string()) +
                                     " --json " + ShellQuote((dir.path / "r.jsonl").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const cv::Mat cleaned = cv::imread((dir.path / "out" / "scan.png").string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(cleaned.empty()) << run.output;
    // Deskewing keeps the page's size rather than growing the canvas to fit the rotated page.
    EXPECT_EQ(cleaned.size(), page.size());

    cv::Mat measured = cleaned.clone();
    // A second deskew of the output measures the skew that is left; it must be under 0.2° against
    // the 2.4° drawn in.
    CImageAlgorithmDeskew deskew;
    ASSERT_TRUE(deskew.Excute(measured));
    EXPECT_LT(std::fabs(deskew.GetSkewAngle()), 0.2);
    EXPECT_EQ(cv::imread((dir.path / "scan.png").string(), cv::IMREAD_UNCHANGED).size(), page.size())
        << "the input is never overwritten";
}

TEST(PagecleanProgram, CleanWhitensTheDrawnBorders) {
    TestFolder dir;
    cv::Mat page = SmallTextPage(6, 0.0);
    // AddBlackBorder returns the rectangles it painted, which are the regions checked below.
    const std::vector<cv::Rect> drawn = testpages::AddBlackBorder(page, 45, 30, 0, 0);
    ASSERT_TRUE(cv::imwrite((dir.path / "bordered.png").string(), page));

    const RunResult run = RunProgram("clean " + ShellQuote((dir.path / "bordered.png").string()) +
                                     " --borders --quiet --out " + ShellQuote((dir.path / "out").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const cv::Mat cleaned = cv::imread((dir.path / "out" / "bordered.png").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(cleaned.size(), page.size());
    for (const auto& border : drawn) {
        // The fraction of pixels brighter than 200 inside each painted border must exceed 95%.
        const double white = cv::countNonZero(cleaned(border) > 200) / static_cast<double>(border.area());
        EXPECT_GT(white, 0.95) << "border " << border << " left dark";
    }
    // The box spans x 200–1000 and y 300–1300, inside the margins, so it holds only text. Its
    // count of dark pixels must be the same before and after.
    EXPECT_EQ(cv::countNonZero(cleaned(cv::Rect(200, 300, 800, 1000)) < 128),
              cv::countNonZero(page(cv::Rect(200, 300, 800, 1000)) < 128))
        << "the text is untouched";
}

TEST(PagecleanProgram, CleanNoiseWhitensSpecksAroundTheText) {
    TestFolder dir;
    cv::Mat page = SmallTextPage(7, 0.0);
    const cv::Mat text = page.clone();
    std::vector<cv::Rect> specks;
    // The specks are 4 × 4 pixels at y 60–95, above the 150-pixel top margin, spaced 150 pixels
    // apart in x.
    for (int i = 0; i < 6; ++i) specks.emplace_back(200 + 150 * i, 60 + 7 * i, 4, 4);  // in the top margin
    // x = 40 lies inside the 125-pixel left margin, away from the text column.
    specks.emplace_back(40, 900, 4, 4);                                                // in the left margin
    for (const cv::Rect& s : specks) page(s).setTo(0);
    ASSERT_TRUE(cv::imwrite((dir.path / "dusty.png").string(), page));

    const RunResult run = RunProgram("clean " + ShellQuote((dir.path / "dusty.png").string()) +
                                     " --noise --quiet --out " + ShellQuote((dir.path / "out").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const cv::Mat cleaned = cv::imread((dir.path / "out" / "dusty.png").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(cleaned.size(), page.size());
    for (const cv::Rect& s : specks)
        EXPECT_EQ(cv::countNonZero(cleaned(s) < 128), 0) << "speck " << s << " left";
    // The dark-pixel count must match the page before the specks were added, so every speck is
    // gone and no stroke of text was lost.
    EXPECT_EQ(cv::countNonZero(cleaned < 128), cv::countNonZero(text < 128)) << "the text is untouched";
}

TEST(PagecleanProgram, SplitCutsADoublePageScanInTwo) {
    TestFolder dir;
    // Two text pages are joined with a gutter width of 40.
    const cv::Mat book = testpages::DrawDoublePageScan(SmallTextPage(7, 0.0), SmallTextPage(8, 0.0), 40);
    ASSERT_TRUE(cv::imwrite((dir.path / "book.png").string(), book));

    const RunResult run = RunProgram("clean " + ShellQuote((dir.path / "book.png").string()) +
                                     " --split --quiet --out " + ShellQuote((dir.path / "out").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const cv::Mat left = cv::imread((dir.path / "out" / "book-left.png").string(), cv::IMREAD_GRAYSCALE);
    const cv::Mat right = cv::imread((dir.path / "out" / "book-right.png").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(left.empty()) << run.output;
    ASSERT_FALSE(right.empty()) << run.output;
    // The two halves share the columns between them, with no overlap and no gap.
    EXPECT_EQ(left.cols + right.cols, book.cols);
    EXPECT_EQ(left.rows, book.rows);
    // The cut must fall within 60 columns of the middle.
    EXPECT_NEAR(left.cols, book.cols / 2, 60) << "cut at the gutter";
    // A split page produces only the -left and -right files, never an output under the original
    // name.
    EXPECT_FALSE(fs::exists(dir.path / "out" / "book.png"));
}

// Pixels clearly red (the stamp's ink) and clearly black (the text's) inside a box.
int RedPixels(const cv::Mat& page, const cv::Rect& box) {
    int n = 0;
    for (int y = box.y; y < box.br().y; ++y)
        for (int x = box.x; x < box.br().x; ++x) {
            const cv::Vec3b p = page.at<cv::Vec3b>(y, x);
            // Channels are in OpenCV's BGR order. The red channel must exceed 120 and beat both
            // green and blue by more than 50. uchar operands promote to int, so the differences
            // can go negative.
            n += p[2] > 120 && p[2] - p[1] > 50 && p[2] - p[0] > 50 ? 1 : 0;
        }
    return n;
}

TEST(PagecleanProgram, StampsAreErasedAndTheTextUnderThemKept) {
    TestFolder dir;
    testpages::TextPageOptions options;
    options.rows = 1754;
    options.cols = 1240;
    options.channels = 3;
    options.lineSpacing = 35;
    options.fontScale = 0.8;
    options.thickness = 2;
    cv::Mat page = testpages::DrawTextPage(options);
    cv::Mat black;
    // The text is masked as pixels at or below 60 in every channel, before the stamp is drawn, so
    // the stamp's red is not counted as text.
    cv::inRange(page, cv::Scalar::all(0), cv::Scalar::all(60), black);
    const cv::Rect stamp = testpages::AddRedStamp(page, cv::Point(700, 1200), 140, 8);
    ASSERT_FALSE(stamp.empty());
    ASSERT_TRUE(cv::imwrite((dir.path / "sealed.png").string(), page));

    const RunResult run = RunProgram("clean " + ShellQuote((dir.path / "sealed.png").string()) +
                                     " --stamps --quiet --out " + ShellQuote((dir.path / "out").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const cv::Mat cleaned = cv::imread((dir.path / "out" / "sealed.png").string(), cv::IMREAD_COLOR);
    ASSERT_EQ(cleaned.size(), page.size());
    // Fewer than 1/20 of the stamp's red pixels may remain.
    EXPECT_LT(RedPixels(cleaned, stamp), RedPixels(page, stamp) / 20) << "at most 5% of the stamp left";
    cv::Mat blackAfter;
    cv::inRange(cleaned, cv::Scalar::all(0), cv::Scalar::all(60), blackAfter);
    // Only the pixels that were black before are counted; the new black pixels in the output are
    // not.
    const double kept = cv::countNonZero(black & blackAfter) / static_cast<double>(cv::countNonZero(black));
    EXPECT_GT(kept, 0.95) << "the black text stays";
}

TEST(PagecleanProgram, AnUnreadableFileIsReportedAndTheOthersAreDone) {
    TestFolder dir;
    ASSERT_TRUE(cv::imwrite((dir.path / "a.png").string(), SmallTextPage(4, 1.0)));
    ASSERT_TRUE(cv::imwrite((dir.path / "c.png").string(), SmallTextPage(5, -1.0)));
    std::ofstream(dir.path / "b.png") << "not a picture";

    const RunResult run = RunProgram("clean " + ShellQuote(dir.path.string()) + " --deskew --out " +
                                     ShellQuote((dir.path / "out").string()));
    // Exit status 1 means at least one file failed, while the others were still written.
    EXPECT_EQ(run.status, 1) << run.output;
    // The failure line names the file by the path the program was given.
    EXPECT_NE(run.output.find("FAILED " + (dir.path / "b.png").string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("not an image"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir.path / "out" / "a.png"));
    EXPECT_TRUE(fs::exists(dir.path / "out" / "c.png"));
    EXPECT_FALSE(fs::exists(dir.path / "out" / "b.png"));
}

TEST(PagecleanProgram, ShardsTogetherDoTheBatchOnceWithTheSameOutputs) {
    TestFolder dir;
    std::ofstream manifest(dir.path / "list.txt");
    for (int i = 0; i < 7; ++i) {
        const std::string name = "page" + std::to_string(i) + ".png";
        cv::Mat page(300, 220, CV_8UC1, cv::Scalar(255));
        cv::putText(page, std::to_string(i), {40, 150}, cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(0), 6);
        ASSERT_TRUE(cv::imwrite((dir.path / name).string(), page));
        manifest << name << "\n";
    }
    manifest.close();
    // A leading @ makes the program read its inputs from a list file, one name per line.
    const std::string list = ShellQuote("@" + (dir.path / "list.txt").string());

    ASSERT_EQ(
        RunProgram("clean " + list + " --borders --quiet --out " + ShellQuote((dir.path / "whole").string()))
            .status,
        0);
    std::vector<std::string> records;
    for (int k = 1; k <= 3; ++k) {
        const std::string json = (dir.path / ("s" + std::to_string(k) + ".jsonl")).string();
        const RunResult run =
            RunProgram("clean " + list + " --borders --quiet --shard " + std::to_string(k) + "/3 --out " +
                       ShellQuote((dir.path / "sharded").string()) + " --json " + ShellQuote(json));
        ASSERT_EQ(run.status, 0) << run.output;
        for (const auto& line : ReadLines(json)) records.push_back(line);
    }
    EXPECT_EQ(records.size(), 7u);
    std::multiset<std::string> inputs;
    // The text before `, "page"` identifies the input. Seven records with seven distinct prefixes
    // means no page was repeated or skipped.
    for (const auto& r : records) inputs.insert(r.substr(0, r.find(", \"page\"")));
    EXPECT_EQ(std::set<std::string>(inputs.begin(), inputs.end()).size(), 7u) << "every page exactly once";
    for (int i = 0; i < 7; ++i) {
        const std::string name = "page" + std::to_string(i) + ".png";
        // Outputs must match byte for byte, so sharding cannot change how a page is cleaned.
        EXPECT_EQ(FileBytes(dir.path / "sharded" / name), FileBytes(dir.path / "whole" / name)) << name;
    }
}

TEST(PagecleanProgram, HelpOfACommandIsTheSameByBothRoutes) {
    const RunResult help = RunProgram("help clean");
    const RunResult dashed = RunProgram("clean --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(dashed.status, 0);
    // Both routes must produce the same text, not just similar text.
    EXPECT_EQ(help.output, dashed.output);
    EXPECT_NE(help.output.find("--deskew"), std::string::npos) << help.output;
    // The help for analyse must leave out the options that only clean takes.
    EXPECT_EQ(RunProgram("analyse --help").output.find("--deskew"), std::string::npos)
        << "not an option of analyse";
}

TEST(PagecleanProgram, QuietPrintsNothingButErrors) {
    TestFolder dir;
    ASSERT_TRUE(cv::imwrite((dir.path / "a.png").string(), SmallTextPage(4, 1.0)));
    const std::string out = ShellQuote((dir.path / "out").string());
    const RunResult done =
        RunProgram("clean " + ShellQuote((dir.path / "a.png").string()) + " --borders --quiet --out " + out +
                   " --report " + ShellQuote((dir.path / "report").string()));
    EXPECT_EQ(done.status, 0);
    // The --report file may still be written, but nothing may appear on the console.
    EXPECT_EQ(done.output, "") << "no progress, no summary, no report line";

    std::ofstream(dir.path / "b.png") << "not a picture";
    const RunResult failed =
        RunProgram("clean " + ShellQuote((dir.path / "b.png").string()) + " --borders --quiet --out " + out);
    EXPECT_EQ(failed.status, 1);
    std::istringstream lines(failed.output);
    std::string line;
    while (std::getline(lines, line)) EXPECT_EQ(line.rfind("pageclean: FAILED ", 0), 0u) << line;
    EXPECT_NE(failed.output.find("not an image"), std::string::npos) << failed.output;
}

TEST(PagecleanProgram, BadUsageExitsWithTwoAndSaysWhy) {
    const RunResult run = RunProgram("clean nothing.png");
    // Status 2 marks bad usage, as opposed to 1 for a failed file.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("clean needs --out DIR"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("usage: pageclean"), std::string::npos);
}

}  // namespace
}  // namespace pageclean
