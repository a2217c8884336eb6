#pragma once

// The page files of a content-loss measurement: the originals of a folder, their pages, and the
// cleaned page a cleaner wrote for each of them into another folder.

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace contentloss {

// One page of an original file.
struct OriginalPage {
    std::filesystem::path file;
    int index = 0;             // 0-based page of a multi-page file
    int count = 1;             // pages in the file
    std::string Name() const;  // "file.ext", or "file.ext#2" for the second page of several
};

// The image files of folder (not its subfolders), sorted by name; an empty list for a missing folder.
std::vector<std::filesystem::path> ImageFilesIn(const std::filesystem::path& folder);

// Every page of the files, in order. A file that cannot be read adds no page.
std::vector<OriginalPage> PagesOf(const std::vector<std::filesystem::path>& files);

// Reads one page as 8-bit BGR (grey, palette and 1-bit pages are expanded); empty when unreadable.
cv::Mat ReadPage(const std::filesystem::path& file, int index);

// The cleaned page of page in folder as cleaners name their outputs: STEM.EXT for a single page,
// STEM-p001.EXT ... for the pages of a multi-page file, EXT any image extension. Empty when none.
std::filesystem::path CleanedFileFor(const OriginalPage& page, const std::filesystem::path& folder);

// The grey level of a BGR page (the ordinary luma weights).
cv::Mat GreyOf(const cv::Mat& bgr);

// Otsu's threshold of a grey page: ink is darker than it, paper at or above it.
int OtsuLevel(const cv::Mat& grey);

}  // namespace contentloss
