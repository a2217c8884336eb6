/*
 * Opens one input file, decodes every page with OpenCV and pairs each page with the on-disk format
 * from ReadPageFormats. TIFF files are decoded with every directory, other files as a single
 * image. Each page is then normalised to 8-bit samples with one or three channels, and each
 * conversion is recorded as a note. If any page cannot be normalised, the whole file's pages are
 * dropped and only the error is returned, so a LoadedFile holds either pages or an error.
 */
#include "PageReader.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace pageclean {
namespace {

// Both byte orders are accepted. A match sends the file to imreadmulti so that every directory is
// decoded.
bool IsTiff(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                                (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42));
}

// Lays a page with an alpha channel on white paper.
cv::Mat OnWhite(const cv::Mat& bgra) {
    cv::Mat bgr(bgra.size(), CV_8UC3);
    for (int y = 0; y < bgra.rows; ++y) {
        const cv::Vec4b* in = bgra.ptr<cv::Vec4b>(y);
        cv::Vec3b* out = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < bgra.cols; ++x) {
            const int alpha = in[x][3];
            for (int c = 0; c < 3; ++c)
                out[x][c] = static_cast<uchar>((in[x][c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return bgr;
}

}  // namespace

bool NormalisePage(cv::Mat& image, std::vector<std::string>& notes, std::string& error) {
    if (image.empty()) {
        error = "the image has no pixels";
        return false;
    }
    // Depth is reduced before channels are handled, so OnWhite only ever sees 8-bit samples.
    switch (image.depth()) {
        case CV_8U:
            break;
        case CV_16U:
            // Dividing by 257 maps 65535 to 255 and 257 to 1.
            image.convertTo(image, CV_8U, 1.0 / 257.0);
            notes.push_back("16-bit samples reduced to 8 bits");
            break;
        default:
            error = "samples are neither 8- nor 16-bit integers; convert the page to 8 bits first";
            return false;
    }
    switch (image.channels()) {
        case 1:
        case 3:
            break;
        case 4:
            image = OnWhite(image);
            notes.push_back("alpha channel laid on white paper");
            break;
        default:
            error = "pages with " + std::to_string(image.channels()) + " channels are not supported";
            return false;
    }
    return true;
}

LoadedFile ReadPages(const std::string& path) {
    LoadedFile file;
    std::error_code fsError;
    if (!std::filesystem::is_regular_file(path, fsError)) {
        file.error = "not a regular file";
        return file;
    }
    {
        // This opening attempt separates a file that cannot be opened from one that opens but does
        // not decode.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            file.error = std::string("cannot open: ") + std::strerror(errno);
            return file;
        }
    }
    std::vector<cv::Mat> decoded;
    try {
        if (IsTiff(path)) {
            // IMREAD_UNCHANGED keeps 16-bit depth and alpha, so NormalisePage decides how to
            // convert them.
            cv::imreadmulti(path, decoded, cv::IMREAD_UNCHANGED);
        } else {
            cv::Mat one = cv::imread(path, cv::IMREAD_UNCHANGED);
            if (!one.empty()) decoded.push_back(one);
        }
    } catch (const cv::Exception& e) {
        file.error = std::string("cannot decode: ") + e.what();
        return file;
    }
    if (decoded.empty()) {
        file.error = "not an image that can be read (PNG, TIFF, JPEG, BMP, PNM, WebP)";
        return file;
    }
    const std::vector<PageFormat> formats = ReadPageFormats(path);
    for (auto& image : decoded) {
        LoadedPage page;
        page.image = image;
        // A TIFF directory OpenCV could not decode would shift the pages; the first then speaks
        // for all.
        const size_t index = file.pages.size();
        // For example, 3 formats for 2 decoded pages gives both pages formats[0]. front() always
        // exists because ReadPageFormats never returns an empty list.
        page.format = formats.size() == decoded.size() ? formats[index] : formats.front();
        std::string error;
        if (!NormalisePage(page.image, page.notes, error)) {
            // Pages already normalised are dropped too, keeping pages empty whenever error is set.
            file.pages.clear();
            file.error = error;
            return file;
        }
        file.pages.push_back(std::move(page));
    }
    return file;
}

}  // namespace pageclean
