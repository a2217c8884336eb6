// Writes the double-page scans of scripts/bench's cut-line comparison as grey PNG files into a
// folder, with a split-manifest.tsv listing: file name, columns, rows, and the true cut (x of the
// line between the pages).
//
//   generate_split_scans <output folder>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "GeometryScans.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_split_scans <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "generate_split_scans: cannot create %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::filesystem::path manifestPath = folder / "split-manifest.tsv";
    std::FILE* manifest = std::fopen(manifestPath.c_str(), "w");
    if (!manifest) {
        std::fprintf(stderr, "generate_split_scans: cannot write %s\n", manifestPath.c_str());
        return 1;
    }
    int failures = 0;
    for (const benchpages::SplitScan& scan : benchpages::SplitScans()) {
        const std::string fileName = scan.name + ".png";
        const testpages::DoublePage page = testpages::DrawDoublePage(scan.options);
        if (!cv::imwrite((folder / fileName).string(), page.image)) {
            std::fprintf(stderr, "generate_split_scans: cannot write %s\n", fileName.c_str());
            ++failures;
            continue;
        }
        std::fprintf(manifest, "%s\t%d\t%d\t%d\n", fileName.c_str(), page.image.cols, page.image.rows,
                     page.cut);
    }
    std::fclose(manifest);
    return failures == 0 ? 0 : 1;
}
