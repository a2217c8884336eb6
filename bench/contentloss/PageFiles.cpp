/*
 * Finds the image files of a folder, splits them into pages, reads one page as 8-bit BGR and finds
 * the file a cleaner wrote for each page. PagesOf and ReadPage both go through ReadAllPages, which
 * decodes the whole file every time. So counting the pages of a file and then reading each page
 * decodes all its pages again on each read. CleanedFileFor builds the same STEM or STEM-pNNN name
 * that WritePnm in ContentLoss.cpp writes.
 */
#include "PageFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace contentloss {
namespace {

constexpr std::array<const char*, 12> kImageExtensions = {".png", ".tif", ".tiff", ".jpg", ".jpeg", ".bmp",
                                                          ".pnm", ".pgm", ".ppm",  ".pbm", ".webp", ".jp2"};

// The cast to unsigned char keeps bytes above 0x7f, which are negative as char, inside the range
// std::tolower accepts.
std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Matching is case-insensitive, so "SCAN.TIF" counts as an image.
bool IsImage(const std::filesystem::path& path) {
    const std::string extension = Lower(path.extension().string());
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) != kImageExtensions.end();
}

// imreadmulti is tried first so multi-page files give every page. If it fails or gives nothing,
// imread gives at most one page. An OpenCV exception from either call leaves the list empty, so
// callers see an unreadable file as zero pages.
std::vector<cv::Mat> ReadAllPages(const std::filesystem::path& file) {
    std::vector<cv::Mat> pages;
    try {
        if (!cv::imreadmulti(file.string(), pages, cv::IMREAD_COLOR) || pages.empty()) {
            pages.clear();
            cv::Mat one = cv::imread(file.string(), cv::IMREAD_COLOR);
            if (!one.empty()) pages.push_back(one);
        }
    } catch (const cv::Exception&) {
        pages.clear();
    }
    return pages;
}

}  // namespace

std::string OriginalPage::Name() const {
    const std::string name = file.filename().string();
    return count > 1 ? name + "#" + std::to_string(index + 1) : name;
}

// The error_code overloads stop the walk at the first error instead of throwing, so a missing
// folder gives an empty list.
std::vector<std::filesystem::path> ImageFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && IsImage(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<OriginalPage> PagesOf(const std::vector<std::filesystem::path>& files) {
    std::vector<OriginalPage> pages;
    for (const auto& file : files) {
        const int count = static_cast<int>(ReadAllPages(file).size());
        for (int i = 0; i < count; ++i) pages.push_back({file, i, count});
    }
    return pages;
}

cv::Mat ReadPage(const std::filesystem::path& file, int index) {
    std::vector<cv::Mat> pages = ReadAllPages(file);
    if (index < 0 || index >= static_cast<int>(pages.size())) return {};
    cv::Mat page = pages[static_cast<size_t>(index)];
    // A 16-bit page is scaled by 1/257 so 65535 maps to 255. Other non-8-bit depths are converted
    // with scale 1, which saturates to 0..255.
    if (page.depth() != CV_8U) page.convertTo(page, CV_8U, page.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    if (page.channels() == 1) cv::cvtColor(page, page, cv::COLOR_GRAY2BGR);
    if (page.channels() == 4) cv::cvtColor(page, page, cv::COLOR_BGRA2BGR);
    return page;
}

// Candidates are tried in kImageExtensions order and the first existing file wins. For example,
// page 2 of scan.tif is looked up as scan-p002.png, then scan-p002.tif, and so on. Only lower-case
// extensions are tried.
std::filesystem::path CleanedFileFor(const OriginalPage& page, const std::filesystem::path& folder) {
    std::string stem = page.file.stem().string();
    if (page.count > 1) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-p%03d", page.index + 1);
        stem += suffix;
    }
    for (const char* extension : kImageExtensions) {
        const std::filesystem::path candidate = folder / (stem + extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

cv::Mat GreyOf(const cv::Mat& bgr) {
    cv::Mat grey;
    if (bgr.empty()) return grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// For example, an Otsu threshold of 127 returns 128, so grey levels up to 127 count as ink.
int OtsuLevel(const cv::Mat& grey) {
    if (grey.empty()) return 0;
    cv::Mat ignored;
    // cv::threshold's Otsu level t puts t itself with the dark side; paper starts one above.
    return static_cast<int>(cv::threshold(grey, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU)) + 1;
}

}  // namespace contentloss
