// skewdemo: measures the skew of a page with CImageAlgorithmDeskew and straightens it.
//
// Without --input it draws an A4 page at 300 dpi with known skew (the same generator the tests
// use), writes it as page.png, measures it and writes the straightened page. With --input it
// does the same for a scan read from disk (its true skew is then unknown).
//
// Usage: skewdemo [--skew DEGREES] [--seed N] [--out DIR] [--input FILE]
// Exit status: 0 measured and written, 1 no skew could be measured, 2 bad usage or I/O error.

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Algorithm.h"
#include "TestPages.h"

namespace {

// The drawn page's default skew, inside the [-45, 45] range that --skew accepts.
constexpr double kDefaultSkewDegrees = 1.7;
constexpr const char* kDefaultOutDir = "demo-out";
constexpr const char* kPageName = "page.png";
constexpr const char* kStraightenedName = "straightened.png";

// Starts with the defaults; the parser overwrites only the options given.
struct DemoOptions {
    double skewDegrees = kDefaultSkewDegrees;
    unsigned seed = 1;
    std::string outDir = kDefaultOutDir;
    std::string input;  // empty: draw the page
};

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: skewdemo [--skew DEGREES] [--seed N] [--out DIR] [--input FILE]\n"
                 "  --skew DEGREES  skew of the drawn page, positive = lines descend to the right "
                 "(default %.1f)\n"
                 "  --seed N        text of the drawn page (default 1)\n"
                 "  --out DIR       output folder (default %s)\n"
                 "  --input FILE    measure and straighten this image instead of a drawn page\n",
                 kDefaultSkewDegrees, kDefaultOutDir);
}

// Accepts any text strtod reads in full, exponents such as 1e0 included, and rejects empty text or
// trailing characters.
bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// False on bad usage (the reason is printed); help is set when --help was asked for.
bool ParseArguments(int argc, char** argv, DemoOptions& options, bool& help) {
    // Help ends parsing at once, so options after it are never checked. Every other option must be
    // followed by a value, so an option name given last is an error.
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            help = true;
            return true;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "skewdemo: %s needs a value\n", arg.c_str());
            return false;
        }
        const char* value = argv[++i];
        if (arg == "--skew") {
            if (!ParseNumber(value, options.skewDegrees) || options.skewDegrees < -45.0 ||
                options.skewDegrees > 45.0) {
                std::fprintf(stderr, "skewdemo: --skew wants degrees in [-45, 45], got '%s'\n", value);
                return false;
            }
        } else if (arg == "--seed") {
            double seed = 0.0;
            // The seed is read as a double and checked against the 32-bit unsigned limit before
            // conversion. The conversion drops any fraction, so 2.7 gives seed 2.
            if (!ParseNumber(value, seed) || seed < 0.0 || seed > 4294967295.0) {
                std::fprintf(stderr, "skewdemo: --seed wants a non-negative integer, got '%s'\n", value);
                return false;
            }
            options.seed = static_cast<unsigned>(seed);
        } else if (arg == "--out") {
            // --out and --input are taken as given; the folder is checked when it is created and
            // the file when it is read.
            options.outDir = value;
        } else if (arg == "--input") {
            options.input = value;
        } else {
            std::fprintf(stderr, "skewdemo: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// imwrite reports failure either by returning false or by throwing cv::Exception, for example for
// an image type it cannot store. Both paths end in the same message, printed after the exception
// text when there is one.
bool WritePng(const std::filesystem::path& path, const cv::Mat& image) {
    try {
        if (cv::imwrite(path.string(), image)) return true;
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "skewdemo: %s\n", e.what());
    }
    std::fprintf(stderr, "skewdemo: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    bool help = false;
    if (!ParseArguments(argc, argv, options, help)) {
        PrintUsage(stderr);
        return 2;
    }
    if (help) {
        PrintUsage(stdout);
        return 0;
    }

    const std::filesystem::path outDir(options.outDir);
    std::error_code error;
    // The output folder is made before any drawing or reading, so an impossible folder fails
    // before any work is done.
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "skewdemo: cannot create %s: %s\n", outDir.string().c_str(),
                     error.message().c_str());
        return 2;
    }

    cv::Mat page;
    std::string pageName;
    std::string truth;
    // A drawn page is written out before it is measured, so the image the deskewer saw is kept
    // beside the result. truth carries the known skew into both result lines.
    if (options.input.empty()) {
        testpages::TextPageOptions drawing;
        drawing.seed = options.seed;
        page = testpages::SkewPage(testpages::DrawTextPage(drawing), options.skewDegrees);
        if (!WritePng(outDir / kPageName, page)) return 2;
        pageName = (outDir / kPageName).string();
        char text[64];
        // 64 bytes fit the longest text the [-45, 45] range allows, such as "true skew -45.00°, ",
        // counting the degree sign's two bytes in UTF-8.
        std::snprintf(text, sizeof text, "true skew %.2f°, ", options.skewDegrees);
        truth = text;
    } else {
        // IMREAD_UNCHANGED keeps the file's channels and depth, alpha and 16-bit data included, so
        // the deskewer sees the scan as stored.
        page = cv::imread(options.input, cv::IMREAD_UNCHANGED);
        if (page.empty()) {
            std::fprintf(stderr, "skewdemo: cannot read %s as an image\n", options.input.c_str());
            return 2;
        }
        pageName = options.input;
    }

    CImageAlgorithmDeskew deskew;
    // Only the measurement is timed, not the rotation or any file writing.
    const auto start = std::chrono::steady_clock::now();
    const bool measured = deskew.Excute(page);
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Status 1 keeps an unmeasurable page apart from usage and I/O failures, which return 2.
    if (!measured) {
        std::printf("%s: %sno text lines found, skew not measured\n", pageName.c_str(), truth.c_str());
        return 1;
    }

    const float angle = deskew.GetSkewAngle();
    // Turns the page by the measured angle and writes the result even when the angle is zero.
    const cv::Mat straightened = CImageAlgorithmCommon::RotateImage(page, angle, false);
    const std::filesystem::path straightenedPath = outDir / kStraightenedName;
    if (!WritePng(straightenedPath, straightened)) return 2;

    // For a drawn page the true and measured angles are printed side by side, so their difference
    // is the measurement's error.
    std::printf("%s: %smeasured %.2f° in %.1f ms, straightened → %s\n", pageName.c_str(), truth.c_str(),
                angle, elapsedMs, straightenedPath.string().c_str());
    return 0;
}
