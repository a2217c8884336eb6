#pragma once

// Reads the pages of one input file and brings them to what the algorithms accept: 8-bit with
// one or three channels. 16-bit pages are reduced to 8 bits and pages with an alpha channel are
// laid on white paper; each such conversion is reported as a note. Multi-page TIFF files give
// one page each.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "PageFormat.h"

namespace pageclean {

struct LoadedPage {
    cv::Mat image;                   // 8-bit, 1 or 3 channels (blue-green-red)
    std::vector<std::string> notes;  // conversions applied
    PageFormat format;               // what the page was on the disk
};

struct LoadedFile {
    std::vector<LoadedPage> pages;  // empty when error is set
    std::string error;              // why the file gives no pages
};

LoadedFile ReadPages(const std::string& path);

// Converts one decoded image in place; false (with the reason) for kinds that have no sound
// 8-bit reading (floating-point samples, two channels).
bool NormalisePage(cv::Mat& image, std::vector<std::string>& notes, std::string& error);

}  // namespace pageclean
