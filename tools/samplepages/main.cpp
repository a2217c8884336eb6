// pagesamples: writes realistic sample scans with known defects into a folder, for trying
// pageclean (and the demo) without scans of one's own.
//
// Usage: pagesamples [--dpi N] [--seed N] [--batch N] DIR
// Exit status: 0 written, 2 bad usage or a file could not be written.

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SamplePages.h"

namespace {

// Goes to stdout when help is asked for and to stderr on bad usage.
void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: pagesamples [--dpi N] [--seed N] [--batch N] DIR\n"
                 "  writes sample scans with known defects (borders, holes, specks, skew, a red stamp,\n"
                 "  a double-page scan, a page on a dark bed, a two-page TIFF) and DIR/defects.txt\n"
                 "  --dpi N   resolution, 75..600 (default 300: A4 at 3508 x 2479)\n"
                 "  --seed N  varies the text (default 1)\n"
                 "  --batch N instead: N single-page PNG files page-001.png ... cycling through the\n"
                 "            single-page kinds with varied text (for throughput measurements)\n");
}

// Accepts only a whole decimal number with nothing after it, inside [lowest, highest]: "300"
// passes, while "300dpi" and "" fail because end does not reach the terminator. strtol clamps
// overflow to LONG_MAX or LONG_MIN, which the range check then rejects.
bool ParseInt(const char* text, long lowest, long highest, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= lowest && value <= highest;
}

// N single-page files for throughput measurements: the single-page samples of successive
// seeds (the double-page scan and the TIFF's first page included), written as PNG.
int WriteBatch(const std::string& folder, int dpi, unsigned seed, long count) {
    // Each round draws a whole sample set with the next seed and takes each sample's first page,
    // stopping mid-set once count files exist. For example, 10 files from a set of 8 take all 8 of
    // round 0 and 2 of round 1.
    long written = 0;
    for (unsigned round = 0; written < count; ++round) {
        for (const auto& sample : testpages::DrawSampleSet(dpi, seed + round)) {
            if (written >= count) break;
            char name[32];
            // Files are numbered from 1 with at least three digits; from 1000 on the name simply
            // grows, and 32 bytes still fit the largest count of 100000.
            std::snprintf(name, sizeof name, "page-%03ld.png", written + 1);
            const std::string path = (std::filesystem::path(folder) / name).string();
            // One failed write ends the batch with status 2 and leaves the files already written
            // in place.
            if (!cv::imwrite(path, sample.pages.front())) {
                std::fprintf(stderr, "pagesamples: cannot write %s\n", path.c_str());
                return 2;
            }
            ++written;
        }
    }
    std::printf("%ld pages in %s\n", written, folder.c_str());
    return 0;
}

}  // namespace

// Options may come in any order. The first argument not starting with '-' is the folder. A second
// such argument, an unknown option, or an option given last with no value prints the usage and
// exits 2.
int main(int argc, char** argv) {
    long dpi = 300;
    long seed = 1;
    long batch = 0;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            PrintUsage(stdout);
            return 0;
        }
        if ((arg == "--dpi" || arg == "--seed" || arg == "--batch") && i + 1 < argc) {
            const char* value = argv[++i];
            // Each option has its own range, and a value outside it fails just like one that is
            // not a number.
            const bool ok = arg == "--dpi"    ? ParseInt(value, 75, 600, dpi)
                            : arg == "--seed" ? ParseInt(value, 0, 1000000, seed)
                                              : ParseInt(value, 1, 100000, batch);
            if (!ok) {
                std::fprintf(stderr, "pagesamples: bad value for %s\n", arg.c_str());
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (folder.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "pagesamples: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 2;
    }
    // With --batch only the numbered PNG files are written, and no defects.txt.
    if (batch > 0) return WriteBatch(folder, static_cast<int>(dpi), static_cast<unsigned>(seed), batch);
    std::ofstream defects(std::filesystem::path(folder) / "defects.txt");
    for (const auto& sample : testpages::DrawSampleSet(static_cast<int>(dpi), static_cast<unsigned>(seed))) {
        const std::string path = (std::filesystem::path(folder) / sample.name).string();
        // Samples with more than one page go into one multi-page file; the rest are written as
        // single images.
        const bool written = sample.pages.size() > 1 ? cv::imwritemulti(path, sample.pages)
                                                     : cv::imwrite(path, sample.pages.front());
        if (!written) {
            std::fprintf(stderr, "pagesamples: cannot write %s\n", path.c_str());
            return 2;
        }
        defects << sample.name << ": " << sample.defects << "\n";
        std::printf("%s  (%s)\n", path.c_str(), sample.defects.c_str());
    }
    // Returns 2 when defects.txt could not be opened or written, even if every image was written.
    return defects ? 0 : 2;
}
