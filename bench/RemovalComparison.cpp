// Comparisons of the speckle and punch-hole searches with other tools on the same generated pages
// (see bench/removal_comparison.sh, which scripts/bench runs):
//
//   removal_comparison pages DIR
//       writes the despeckle comparison pages as PGM into DIR (the A4 300 dpi reference page with
//       planted blots and dots, and the clean reference page)
//   removal_comparison despeckle DIR [--warmup N] [--runs N]
//       times CImageAlgorithmDespeckle::Excute on each page of DIR (median), whitens the boxes it
//       reports as a host would, and compares that page and unpaper's output (DIR/unpaper/<page>,
//       timed by the script into DIR/unpaper-times.tsv) with what was planted
//   removal_comparison pinholes [--warmup N] [--runs N]
//       times CImageAlgorithmRemovePinhole::Excute and a plain OpenCV Hough-circle search on the
//       same pages in memory (holes on the text page at 150/300/600 dpi, the clean text page, a
//       noisy blank page with and without holes) and counts the holes each finds
//
// Every tool runs on one thread. Times are medians in milliseconds per page.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <Algorithm.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchPages.h"
#include "MedianTimer.h"
#include "RemovalPages.h"
#include "SingleThreadOpenCv.h"

namespace {

// Untimed warm-up runs and timed runs per measurement; MedianTimer reports the median of the timed
// runs.
constexpr int kDefaultWarmup = 2;
constexpr int kDefaultRuns = 15;
constexpr int kPageDpi = 300;

// Evaluation: a planted item counts as removed when this share of its dark pixels became light.
constexpr int kDarkLevel = 128;   // below: ink
constexpr int kLightLevel = 200;  // at or above: cleaned
// For example, a blot with 1000 ink pixels counts as removed only if at least 900 of them read 200
// or more afterwards.
constexpr double kRemovedShare = 0.9;

// A found hole matches a drawn one within these distances (pixels at 300 dpi, scaled).
constexpr double kCentreTolerance300 = 3.0;
// Both tolerances are multiplied by dpi / 300 in ScoreHoles, so at 600 dpi a centre may be 6 px
// off and a radius 8 px.
constexpr double kRadiusTolerance300 = 4.0;

// The plain Hough baseline: median blur, then the gradient Hough transform with OpenCV's usual
// parameters and our radius range (30 to 80 px at 300 dpi).
constexpr int kHoughMedianKernel = 5;
constexpr double kHoughResolution = 1.0;
constexpr double kHoughCanny = 100.0;
constexpr double kHoughVotes = 30.0;
constexpr int kHoughMinRadius300 = 30;
constexpr int kHoughMaxRadius300 = 80;

struct SpecklePageFile {
    std::string name;
    bool planted = false;  // false: the clean reference page
};

// Both pages are written by WritePages and read back by CompareDespeckle under these names;
// unpaper's output is expected under the same name in DIR/unpaper.
const std::vector<SpecklePageFile> kSpecklePages = {
    {"speckles-a4-300dpi.pgm", true},
    {"clean-a4-300dpi.pgm", false},
};

// The planted page's truth comes from the drawing itself; the clean page gets an empty truth, so
// every dark pixel on it counts as text.
cv::Mat DrawSpeckleComparisonPage(const SpecklePageFile& file, benchpages::PlantedSpecks* truth) {
    if (file.planted) return benchpages::DrawSpecklePage(kPageDpi, truth);
    *truth = {};
    return benchpages::DrawPage(kPageDpi, benchpages::kReferenceSkewDegrees);
}

struct Options {
    int warmup = kDefaultWarmup;
    int runs = kDefaultRuns;
};

// Reads flag/value pairs from argv[first] on, stepping by two. An unknown flag is skipped together
// with the word after it, a last flag without a value is ignored, and a value atoi cannot read
// gives 0.
Options ParseOptions(int argc, char** argv, int first) {
    Options options;
    for (int i = first; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--warmup") options.warmup = std::atoi(argv[i + 1]);
        if (flag == "--runs") options.runs = std::atoi(argv[i + 1]);
    }
    return options;
}

// ---------------------------------------------------------------------------------------------
// Despeckle against unpaper's noise filter.

struct CleaningScore {
    int blotsRemoved = 0;
    int dotsRemoved = 0;
    // Pixels inside any planted rectangle never count here, even when they are not ink of the
    // planted item.
    long textPixelsLost = 0;  // ink outside every planted item that became light
    long textPixels = 0;
};

// Only pixels that were ink in the page before cleaning (below 128) are looked at. An item with no
// such pixel is never reported as removed, because dark stays 0.
bool IsRemoved(const cv::Mat& before, const cv::Mat& after, const cv::Rect& item) {
    long dark = 0;
    long cleaned = 0;
    for (int y = item.y; y < item.br().y; ++y) {
        for (int x = item.x; x < item.br().x; ++x) {
            if (before.at<uchar>(y, x) >= kDarkLevel) continue;
            ++dark;
            cleaned += after.at<uchar>(y, x) >= kLightLevel ? 1 : 0;
        }
    }
    return dark > 0 && static_cast<double>(cleaned) / dark >= kRemovedShare;
}

CleaningScore ScoreCleaning(const cv::Mat& before, const cv::Mat& after,
                            const benchpages::PlantedSpecks& truth) {
    CleaningScore score;
    for (const cv::Rect& blot : truth.blots) score.blotsRemoved += IsRemoved(before, after, blot) ? 1 : 0;
    for (const cv::Rect& dot : truth.dots) score.dotsRemoved += IsRemoved(before, after, dot) ? 1 : 0;
    // A mask of every planted rectangle, so the text count below skips them.
    cv::Mat planted = cv::Mat::zeros(before.size(), CV_8UC1);
    for (const cv::Rect& r : truth.blots) planted(r).setTo(255);
    for (const cv::Rect& r : truth.dots) planted(r).setTo(255);
    for (int y = 0; y < before.rows; ++y) {
        const uchar* b = before.ptr<uchar>(y);
        const uchar* a = after.ptr<uchar>(y);
        const uchar* p = planted.ptr<uchar>(y);
        for (int x = 0; x < before.cols; ++x) {
            // Counts ink outside the mask and, of it, what the cleaner turned to paper (200 or
            // more).
            if (p[x] != 0 || b[x] >= kDarkLevel) continue;
            ++score.textPixels;
            score.textPixelsLost += a[x] >= kLightLevel ? 1 : 0;
        }
    }
    return score;
}

// The widths match the blots, dots and text-lost columns of the table header, so the row lines up;
// blots are shown as removed/planted, e.g. " 5/6 ".
std::string ScoreCells(const CleaningScore& s, const benchpages::PlantedSpecks& truth) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%2d/%-2zu %2d/%-2zu %9ld", s.blotsRemoved, truth.blots.size(),
                  s.dotsRemoved, truth.dots.size(), s.textPixelsLost);
    return buffer;
}

// Each line is "page noise-ms io-ms", separated by whitespace. Lines that do not parse as a name
// and two numbers are skipped, a missing file gives an empty map, and a repeated page name keeps
// its last line.
std::map<std::string, std::pair<double, double>> ReadUnpaperTimes(const std::string& path) {
    std::map<std::string, std::pair<double, double>> times;  // page -> (noise pass, I/O pass) ms
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        double noise = 0.0;
        double io = 0.0;
        if (fields >> name >> noise >> io) times[name] = {noise, io};
    }
    return times;
}

// Stops at the first page that cannot be written and returns 1; prints each written path with its
// number of planted blots and dots.
int WritePages(const std::string& dir) {
    for (const SpecklePageFile& file : kSpecklePages) {
        benchpages::PlantedSpecks truth;
        const cv::Mat page = DrawSpeckleComparisonPage(file, &truth);
        const std::string path = dir + "/" + file.name;
        if (!cv::imwrite(path, page)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%zu blots\t%zu dots\n", path.c_str(), truth.blots.size(), truth.dots.size());
    }
    return 0;
}

// Each page's truth is drawn again in memory rather than read from DIR, and the page pixels are
// read from the file. The score therefore matches the file only if the drawing produces the same
// pixels as when the pages were written.
int CompareDespeckle(const std::string& dir, const Options& options) {
    const MedianTimer timer(options.warmup, options.runs);
    const auto unpaperTimes = ReadUnpaperTimes(dir + "/unpaper-times.tsv");
    std::printf("%-24s | %-32s %8s | %-21s %8s | %7s\n", "", "ours", "", "unpaper noise filter", "", "");
    std::printf("%-24s | %-5s %-5s %9s %10s %8s | %-5s %-5s %9s %8s | %7s\n", "page", "blots", "dots",
                "text-lost", "boxes", "ms", "blots", "dots", "text-lost", "ms", "ratio");
    for (const SpecklePageFile& file : kSpecklePages) {
        benchpages::PlantedSpecks truth;
        // Only the truth is kept; the drawn image is discarded.
        DrawSpeckleComparisonPage(file, &truth);
        cv::Mat page = cv::imread(dir + "/" + file.name, cv::IMREAD_GRAYSCALE);
        if (page.empty()) {
            std::fprintf(stderr, "cannot read %s/%s\n", dir.c_str(), file.name.c_str());
            return 1;
        }
        std::vector<cv::Rect> found;
        // A new despeckler is built on every run, so its construction is part of the median. found
        // keeps the boxes of the last run.
        const double oursMs = timer.MedianMilliseconds([&] {
            CImageAlgorithmDespeckle despeckle;
            despeckle.Excute(page);
            found = despeckle.GetSpeckleRegions();
        });
        cv::Mat cleaned = page.clone();
        // Each reported box is cut to the page by intersecting it with the page rectangle before
        // it is whitened, as a host would do.
        for (const cv::Rect& box : found) cleaned(box & cv::Rect(0, 0, page.cols, page.rows)).setTo(255);
        const std::string ours = ScoreCells(ScoreCleaning(page, cleaned, truth), truth);

        std::string theirs = "(no unpaper output)";
        double unpaperMs = 0.0;
        const cv::Mat unpapered = cv::imread(dir + "/unpaper/" + file.name, cv::IMREAD_GRAYSCALE);
        // unpaper's page is scored only when it has the page's size, because the scoring reads
        // both images pixel for pixel.
        if (!unpapered.empty() && unpapered.size() == page.size()) {
            theirs = ScoreCells(ScoreCleaning(page, unpapered, truth), truth);
            const auto it = unpaperTimes.find(file.name);
            // Subtracting the I/O-only pass leaves the time of the noise filter alone. Without a
            // timing line the time stays 0, and the ratio column then prints 0.
            if (it != unpaperTimes.end()) unpaperMs = it->second.first - it->second.second;
        } else if (!unpapered.empty()) {
            theirs = "(unpaper changed the size)";
        }
        // ratio is our time over unpaper's, so a value above 1 means ours was slower.
        std::printf("%-24s | %s %10zu %8.1f | %-21s %8.1f | %7.2f\n", file.name.c_str(), ours.c_str(),
                    found.size(), oursMs, theirs.c_str(), unpaperMs,
                    unpaperMs > 0.0 ? oursMs / unpaperMs : 0.0);
    }
    std::printf(
        "\nblots, dots: planted items with %.0f%% of their ink cleaned (ours: the reported boxes whitened);\n"
        "text-lost: text ink pixels (outside every planted item) that became paper.\n"
        "unpaper ms = its noise-filter pass minus its I/O-only pass (whole processes, see the script).\n",
        100.0 * kRemovedShare);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Pinholes against a plain Hough-circle search.

struct HolePage {
    std::string name;
    int dpi = kPageDpi;
    cv::Mat page;
    std::vector<testpages::Disc> holes;
};

// Six pages in this order: the hole page at 150, 300 and 600 dpi, the clean text page, the noisy
// blank page with holes, and the noisy blank page without. The clean and the plain noisy page
// carry no drawn holes, so every circle found on them counts as extra.
std::vector<HolePage> HolePages() {
    std::vector<HolePage> pages;
    for (int dpi : {150, 300, 600}) {
        HolePage p;
        p.name = "holes-a4-" + std::to_string(dpi) + "dpi";
        p.dpi = dpi;
        p.page = benchpages::DrawHolePage(dpi, &p.holes);
        pages.push_back(p);
    }
    pages.push_back(
        {"clean-a4-300dpi", kPageDpi, benchpages::DrawPage(kPageDpi, benchpages::kReferenceSkewDegrees), {}});
    HolePage noisyHoles{"noisy-blank-holes-300dpi", kPageDpi, cv::Mat(), {}};
    noisyHoles.page = benchpages::DrawNoisyBlankPage(kPageDpi, true, &noisyHoles.holes);
    pages.push_back(noisyHoles);
    pages.push_back({"noisy-blank-300dpi", kPageDpi, benchpages::DrawNoisyBlankPage(kPageDpi, false), {}});
    return pages;
}

struct HoleScore {
    int matched = 0;
    int extra = 0;
};

// Greedy matching: each drawn disc takes the first found circle that is still unused and lies
// within both tolerances, scaled by dpi / 300. A circle therefore matches at most one disc, and
// the order of found can change the count. Circles left unused are the extras.
HoleScore ScoreHoles(const std::vector<cv::Vec3f>& found, const std::vector<testpages::Disc>& drawn,
                     int dpi) {
    const double factor = static_cast<double>(dpi) / kPageDpi;
    HoleScore score;
    std::vector<bool> used(found.size(), false);
    for (const testpages::Disc& disc : drawn) {
        for (size_t i = 0; i < found.size(); ++i) {
            if (used[i]) continue;
            const double centre = std::hypot(found[i][0] - disc.centre.x, found[i][1] - disc.centre.y);
            if (centre <= kCentreTolerance300 * factor &&
                std::fabs(found[i][2] - disc.radius) <= kRadiusTolerance300 * factor) {
                used[i] = true;
                ++score.matched;
                break;
            }
        }
    }
    for (bool u : used) score.extra += u ? 0 : 1;
    return score;
}

// The radius range scales with dpi: 15 to 40 px at 150 dpi, 60 to 160 px at 600 dpi.
std::vector<cv::Vec3f> HoughHoles(const cv::Mat& page, int dpi) {
    const double factor = static_cast<double>(dpi) / kPageDpi;
    const int minRadius = static_cast<int>(std::lround(kHoughMinRadius300 * factor));
    const int maxRadius = static_cast<int>(std::lround(kHoughMaxRadius300 * factor));
    cv::Mat blurred;
    cv::medianBlur(page, blurred, kHoughMedianKernel);
    std::vector<cv::Vec3f> circles;
    // The minimum distance between centres is twice the largest radius (160 px at 300 dpi), so
    // HoughCircles reports at most one circle within that distance.
    cv::HoughCircles(blurred, circles, cv::HOUGH_GRADIENT, kHoughResolution, 2.0 * maxRadius, kHoughCanny,
                     kHoughVotes, minRadius, maxRadius);
    return circles;
}

int ComparePinholes(const Options& options) {
    const MedianTimer timer(options.warmup, options.runs);
    std::printf("%-26s %5s | %-23s | %-23s | %7s\n", "", "", "ours", "Hough baseline", "");
    std::printf("%-26s %5s | %6s %7s %8s | %6s %7s %8s | %7s\n", "page", "holes", "found", "+x", "ms",
                "found", "+x", "ms", "ratio");
    for (HolePage& p : HolePages()) {
        std::vector<cv::Vec3f> ours;
        // ours is cleared inside the timed call so that repeated runs do not pile up circles. The
        // third component of each region is stored where ScoreHoles reads the radius.
        const double oursMs = timer.MedianMilliseconds([&] {
            CImageAlgorithmRemovePinhole pinhole;
            pinhole.Excute(p.page);
            ours.clear();
            for (const cv::Point3f& c : pinhole.GetPinholeRegions()) ours.emplace_back(c.x, c.y, c.z);
        });
        std::vector<cv::Vec3f> hough;
        // The Hough timing includes the median blur, since HoughHoles does both.
        const double houghMs = timer.MedianMilliseconds([&] { hough = HoughHoles(p.page, p.dpi); });
        const HoleScore o = ScoreHoles(ours, p.holes, p.dpi);
        const HoleScore h = ScoreHoles(hough, p.holes, p.dpi);
        std::printf("%-26s %5zu | %6d %+7d %8.1f | %6d %+7d %8.1f | %7.2f\n", p.name.c_str(), p.holes.size(),
                    o.matched, o.extra, oursMs, h.matched, h.extra, houghMs,
                    houghMs > 0.0 ? oursMs / houghMs : 0.0);
    }
    std::printf(
        "\nfound: drawn holes matched (centre within %.0f px, radius within %.0f px at 300 dpi, scaled); +x: "
        "other\n"
        "circles reported. Hough: median blur %d, cv::HoughCircles (gradient, dp %.0f, min distance 2 x max\n"
        "radius, Canny %.0f, votes %.0f, radius %d-%d px at 300 dpi).\n",
        kCentreTolerance300, kRadiusTolerance300, kHoughMedianKernel, kHoughResolution, kHoughCanny,
        kHoughVotes, kHoughMinRadius300, kHoughMaxRadius300);
    return 0;
}

// Exit status 2 for a bad command line, as against 1 for a failed read or write.
int Usage() {
    std::fprintf(stderr,
                 "usage: removal_comparison pages DIR\n"
                 "       removal_comparison despeckle DIR [--warmup N] [--runs N]\n"
                 "       removal_comparison pinholes [--warmup N] [--runs N]\n");
    return 2;
}

}  // namespace

// The thread probe runs and prints before any command. "pages" needs exactly one argument,
// "despeckle" reads its flags after DIR, and "pinholes" reads its flags right after the command.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    std::printf("# %s\n", UseSingleThreadOpenCv().c_str());
    if (command == "pages" && argc == 3) return WritePages(argv[2]);
    if (command == "despeckle" && argc >= 3) return CompareDespeckle(argv[2], ParseOptions(argc, argv, 3));
    if (command == "pinholes") return ComparePinholes(ParseOptions(argc, argv, 2));
    return Usage();
}
