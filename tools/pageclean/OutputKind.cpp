/*
 * Decides how a cleaned page is stored and shapes its pixels to match. ChooseOutputKind reads the
 * input's PageFormat and the target container, carries the resolution over, keeps one bit per
 * pixel except in JPEG, keeps a TIFF compression or JPEG quality where the target can hold it, and
 * notes each change. ForOutput then thresholds the page to 0 and 255 only when that kind is
 * bilevel.
 */
#include "OutputKind.h"

#include <tiffio.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace pageclean {
namespace {

// Compressions a one-bit TIFF keeps: the fax codes and the general ones; any other becomes Group
// 4.
bool KeepsBilevelCompression(int compression) {
    return compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
           compression == COMPRESSION_PACKBITS || compression == COMPRESSION_ADOBE_DEFLATE;
}

// For grey or colour the fax codes are left out, so any other compression becomes LZW.
bool KeepsCompression(int compression) {
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
           compression == COMPRESSION_PACKBITS || compression == COMPRESSION_ADOBE_DEFLATE;
}

}  // namespace

const std::vector<std::string>& OutputContainers() {
    static const std::vector<std::string> containers = {"png", "tif", "jpg", "pnm"};
    return containers;
}

OutputKind ChooseOutputKind(const PageFormat& source, const std::string& container,
                            std::vector<std::string>& notes) {
    OutputKind kind;
    kind.container = container;
    kind.resolution = source.resolution;
    if (!source.container.empty() && source.container != container)
        notes.push_back("written as " + container + " (the input was " + source.container + ")");
    if (source.bilevel) {
        if (container == "jpg")
            notes.push_back("1-bit page written as 8-bit grey: JPEG has no 1-bit form");
        else
            kind.bilevel = true;
    }
    if (container == "tif") {
        // A source that was not TIFF counts as 0, which neither list holds, so it gets the
        // default, and at 0 the check below adds no note.
        const int compression = source.container == "tif" ? source.tiffCompression : 0;
        if (kind.bilevel)
            kind.tiffCompression = KeepsBilevelCompression(compression) ? compression : COMPRESSION_CCITTFAX4;
        else
            kind.tiffCompression = KeepsCompression(compression) ? compression : COMPRESSION_LZW;
        // G3/G4 hold one bit per pixel only.
        if (!kind.bilevel &&
            (kind.tiffCompression == COMPRESSION_CCITTFAX3 || kind.tiffCompression == COMPRESSION_CCITTFAX4))
            kind.tiffCompression = COMPRESSION_LZW;
        if (compression != 0 && compression != kind.tiffCompression)
            notes.push_back("TIFF compression " + std::to_string(compression) + " written as " +
                            std::to_string(kind.tiffCompression));
    }
    // A quality of 0 or less means the tables told nothing, so the default quality and full chroma
    // stay; a source quality of 30 is raised to 50, one of 85 is kept.
    if (container == "jpg" && source.container == "jpg" && source.jpegQuality > 0) {
        kind.jpegQuality = std::max(kLowestJpegQuality, source.jpegQuality);
        kind.jpegSubsampled = source.jpegSubsampled;
    }
    if (container == "pnm" && source.resolution.Known())
        notes.push_back("resolution " + source.resolution.Describe() + " not kept: PNM has no field for it");
    return kind;
}

cv::Mat ForOutput(const cv::Mat& page, const OutputKind& kind, std::vector<std::string>& notes) {
    // A kind that is not bilevel, or an empty page, gets the page header back, sharing its pixels.
    if (!kind.bilevel || page.empty()) return page;
    cv::Mat grey = page;
    if (page.channels() == 3) cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    cv::Mat bilevel;
    // With THRESH_OTSU the given 0 is ignored: Otsu's level is computed and returned, levels above
    // it become 255 and the rest 0.
    const double level = cv::threshold(grey, bilevel, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    notes.push_back("1-bit output: levels above " + std::to_string(static_cast<int>(level)) +
                    " (the page's Otsu threshold) made white");
    return bilevel;
}

}  // namespace pageclean
