// Writes the comparison pages of scripts/bench as grey PNG files into a folder, with a
// manifest.tsv listing: file name, resolution in dpi, true skew in degrees (positive = text
// lines descending to the right).
//
//   generate_bench_pages <output folder>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchPages.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_bench_pages <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "generate_bench_pages: cannot create %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::filesystem::path manifestPath = folder / "manifest.tsv";
    std::FILE* manifest = std::fopen(manifestPath.c_str(), "w");
    if (!manifest) {
        std::fprintf(stderr, "generate_bench_pages: cannot write %s\n", manifestPath.c_str());
        return 1;
    }
    int failures = 0;
    for (const benchpages::BenchPage& page : benchpages::ComparisonPages()) {
        const std::string fileName = page.name + ".png";
        const cv::Mat image = benchpages::DrawPage(page.dpi, page.skewDegrees);
        if (!cv::imwrite((folder / fileName).string(), image)) {
            std::fprintf(stderr, "generate_bench_pages: cannot write %s\n", fileName.c_str());
            ++failures;
            continue;
        }
        std::fprintf(manifest, "%s\t%d\t%.2f\n", fileName.c_str(), page.dpi, page.skewDegrees);
    }
    std::fclose(manifest);
    return failures == 0 ? 0 : 1;
}
