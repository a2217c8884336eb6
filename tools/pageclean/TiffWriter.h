#pragma once

// Writes pages into a TIFF file through libtiff, one directory per page in the order given: one
// bit per pixel with the kind's compression (Group 4 among them, which OpenCV cannot write),
// 8-bit grey or RGB otherwise, with the resolution in the kind's unit.

#include <opencv2/core.hpp>

#include <string>

#include "OutputKind.h"

typedef struct tiff TIFF;

namespace pageclean {

class TiffWriter {
public:
    TiffWriter() = default;
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    // Writes into a copy of the descriptor; the caller keeps its own.
    bool Open(int fd, const std::string& name, std::string& error);
    // pageCount > 1 marks every page as a page of a multi-page document.
    bool AddPage(const cv::Mat& image, const OutputKind& kind, int pageCount, std::string& error);
    // Writes what is buffered and closes the file.
    bool Close(std::string& error);

private:
    TIFF* tiff_ = nullptr;
    std::string failure_;  // the last message of libtiff
};

}  // namespace pageclean
