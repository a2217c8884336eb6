// Times the border and mark searches on the pages of the border comparison and scores what they
// (and, from its output pages, unpaper) find against the drawn bands. Single thread.
//
//   border_timing --write DIR                 draws the pages into DIR/<name>.png
//   border_timing [--warmup N] [--runs N] DIR times Excute on each page (loaded from DIR)
//   border_timing --score-cleaned DIR OUT     scores cleaned pages OUT/<name>.pgm
//
// Rows are tab-separated. Timing: page, border regions, band coverage, text pixels covered,
// border ms, marks, marks ms. Scoring: page, band pixels whitened (share), text pixels whitened.
// "Band coverage" is the share of band pixels inside a reported rectangle; "text pixels" are the
// dark pixels of the page outside the bands (text, marks) inside a rectangle or whitened.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <Algorithm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BorderPages.h"
#include "MedianTimer.h"
#include "SingleThreadOpenCv.h"

namespace {

constexpr int kDpi = 300;
constexpr int kPaperLevel = 128;  // below: dark in the scoring

struct Truth {
    cv::Mat bands;  // 255 on band pixels
    cv::Mat text;   // 255 on dark pixels outside the bands
};

Truth TruthOf(const benchborder::BorderPage& layout) {
    std::vector<cv::Rect> rects;
    const cv::Mat page = benchborder::DrawBorderPage(layout, kDpi, &rects);
    Truth truth;
    truth.bands = cv::Mat::zeros(page.size(), CV_8UC1);
    for (const cv::Rect& r : rects) truth.bands(r).setTo(255);
    truth.text = (page < kPaperLevel) & ~truth.bands;
    return truth;
}

double Share(const cv::Mat& part, const cv::Mat& whole) {
    const int total = cv::countNonZero(whole);
    return total == 0 ? 0.0 : static_cast<double>(cv::countNonZero(part & whole)) / total;
}

cv::Mat Cover(const std::vector<cv::Rect>& rects, cv::Size size) {
    cv::Mat cover = cv::Mat::zeros(size, CV_8UC1);
    for (const cv::Rect& r : rects) cover(r & cv::Rect(0, 0, size.width, size.height)).setTo(255);
    return cover;
}

int Write(const std::string& dir) {
    for (const benchborder::BorderPage& layout : benchborder::ComparisonPages()) {
        const std::string file = dir + "/" + layout.name + ".png";
        if (!cv::imwrite(file, benchborder::DrawBorderPage(layout, kDpi))) {
            std::fprintf(stderr, "border_timing: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}

int Time(const std::string& dir, int warmup, int runs) {
    std::printf("# border_timing: %s\n", UseSingleThreadOpenCv().c_str());
    std::printf("# warm-up runs %d, timed runs %d\n", warmup, runs);
    const MedianTimer timer(warmup, runs);
    for (const benchborder::BorderPage& layout : benchborder::ComparisonPages()) {
        cv::Mat page = cv::imread(dir + "/" + layout.name + ".png", cv::IMREAD_GRAYSCALE);
        if (page.empty()) {
            std::fprintf(stderr, "border_timing: cannot read %s/%s.png\n", dir.c_str(), layout.name.c_str());
            return 1;
        }
        std::vector<cv::Rect> regions;
        const double borderMs = timer.MedianMilliseconds([&] {
            CImageAlgorithmRemoveBlackBorder border;
            border.Excute(page);
            regions = border.GetBlackBorderRegions();
        });
        std::vector<cv::Rect> marks;
        const double marksMs = timer.MedianMilliseconds([&] {
            CImageAlgorithmRemoveMark mark;
            mark.Excute(page);
            marks = mark.GetMarkRegions();
        });
        const Truth truth = TruthOf(layout);
        const cv::Mat cover = Cover(regions, page.size());
        std::printf("%s\t%zu\t%.4f\t%d\t%.2f\t%zu\t%.2f\n", layout.name.c_str(), regions.size(),
                    Share(cover, truth.bands), cv::countNonZero(cover & truth.text), borderMs, marks.size(),
                    marksMs);
        std::fflush(stdout);
    }
    return 0;
}

int Score(const std::string& cleanedDir) {
    for (const benchborder::BorderPage& layout : benchborder::ComparisonPages()) {
        const std::string file = cleanedDir + "/" + layout.name + ".pgm";
        const cv::Mat cleaned = cv::imread(file, cv::IMREAD_GRAYSCALE);
        if (cleaned.empty()) {
            std::fprintf(stderr, "border_timing: cannot read %s\n", file.c_str());
            return 1;
        }
        const Truth truth = TruthOf(layout);
        if (cleaned.size() != truth.bands.size()) {
            std::fprintf(stderr, "border_timing: %s has another size\n", file.c_str());
            return 1;
        }
        const cv::Mat whitened = cleaned >= kPaperLevel;
        std::printf("%s\t%.4f\t%d\n", layout.name.c_str(), Share(whitened, truth.bands),
                    cv::countNonZero(whitened & truth.text));
    }
    return 0;
}

int Count(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (*end == '\0' && value >= 0 && value <= 1000) ? static_cast<int>(value) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: border_timing --write DIR | [--warmup N] [--runs N] DIR | --score-cleaned DIR OUT\n";
    if (argc == 3 && std::string(argv[1]) == "--write") return Write(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--score-cleaned") return Score(argv[3]);
    int warmup = 2;
    int runs = 15;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--warmup" || arg == "--runs") && i + 1 < argc) {
            const int value = Count(argv[++i]);
            if (value < (arg == "--runs" ? 1 : 0)) {
                std::fprintf(stderr, "border_timing: bad count for %s\n%s", arg.c_str(), usage);
                return 2;
            }
            (arg == "--runs" ? runs : warmup) = value;
        } else if (arg.rfind("--", 0) != 0 && dir.empty()) {
            dir = arg;
        } else {
            std::fprintf(stderr, "border_timing: unexpected %s\n%s", arg.c_str(), usage);
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    return Time(dir, warmup, runs);
}
