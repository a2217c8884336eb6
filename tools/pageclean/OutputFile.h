#pragma once

// Writes result files so that a reader never sees half of one: the bytes go to a hidden
// temporary name in the target folder, are flushed to the disk, and only then take the target
// name. A failed write (a full disk, a vanished folder) removes the temporary file, leaves any
// earlier file of that name as it was, and says why.

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>

namespace pageclean {

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes, std::string& error);

// Encodes by the target's extension (.png, .tif/.tiff, .jpg/.jpeg at quality 95, .pnm as PGM or
// PPM) and
// writes atomically. Creates missing parent folders.
bool WriteImageAtomically(const std::filesystem::path& target, const cv::Mat& image, std::string& error);

}  // namespace pageclean
