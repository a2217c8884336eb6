/*
 * Encodes one 8-bit grey or BGR page into an in-memory byte string. PNG and JPEG go directly
 * through libpng and libjpeg, which lets them write the page's resolution, and PNM goes through
 * OpenCV. EncodePage empties bytes and checks the image, then picks the encoder by kind.container.
 * Each encoder reports failure through error and returns false. libpng and libjpeg signal fatal
 * errors by jumping back to a setjmp point, so their error callbacks longjmp and the encoders
 * handle cleanup after the jump.
 */
#include "ImageEncoder.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <opencv2/imgcodecs.hpp>

namespace pageclean {
namespace {

// Converts per-inch densities to the per-metre unit of PNG's pHYs: 300 dpi / 0.0254 = 11811.02,
// stored as 11811.
constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerMetre = 100.0;
// The PNG settings OpenCV uses for 8-bit pages, which keep batches quick; one-bit pages are
// small either way and get zlib's best.
constexpr int kPngFastLevel = 1;
constexpr int kPngBilevelLevel = 9;
// JFIF density fields are 16-bit.
constexpr unsigned kMostJfifDensity = 65535;

// Stores libpng's message in the string registered as the error pointer (reason in EncodePng),
// then jumps back to its setjmp; it must not return.
void PngFailed(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}
// Warnings are dropped; only fatal errors reach the caller.
void PngWarned(png_structp, png_const_charp) {}

// libpng's write callback: output is appended to the bytes string given to png_set_write_fn.
void PngAppend(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void PngFlush(png_structp) {}

// A bilevel page's rows as libpng takes them: packed bits, 1 = white.
std::vector<std::vector<unsigned char>> PackedRows(const cv::Mat& image) {
    std::vector<std::vector<unsigned char>> rows(static_cast<size_t>(image.rows));
    const size_t width = static_cast<size_t>(image.cols);
    for (int y = 0; y < image.rows; ++y) {
        const unsigned char* in = image.ptr<unsigned char>(y);
        auto& row = rows[static_cast<size_t>(y)];
        row.assign((width + 7) / 8, 0);
        for (size_t x = 0; x < width; ++x)
            if (in[x] >= 128) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    return rows;
}

bool EncodePng(const cv::Mat& image, const OutputKind& kind, std::string& bytes, std::string& error) {
    // Grey and colour rows go to libpng as they lie in the page: it copies each row before its
    // transformations (the BGR swap, the filter), so the page is only read and no second copy
    // of a large page is made.
    std::vector<std::vector<unsigned char>> packed;
    // packed must stay alive until png_write_image, since pointers refers into it.
    if (kind.bilevel) packed = PackedRows(image);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < image.rows; ++y)
        pointers.push_back(kind.bilevel ? packed[static_cast<size_t>(y)].data()
                                        : const_cast<png_bytep>(image.ptr<unsigned char>(y)));
    std::string reason = "cannot encode PNG";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, PngFailed, PngWarned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // volatile keeps the value written before a longjmp visible after it.
    volatile bool ok = false;  // set after setjmp, read after a longjmp
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &bytes, PngAppend, PngFlush);
        // Anything not 3-channel is written as grey, bilevel pages included at bit depth 1.
        const int colour = image.channels() == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.cols), static_cast<png_uint_32>(image.rows),
                     kind.bilevel ? 1 : 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (kind.bilevel) {
            png_set_compression_level(png, kPngBilevelLevel);
        } else {
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
            png_set_compression_level(png, kPngFastLevel);
            png_set_compression_strategy(png, Z_RLE);
        }
        const Resolution& r = kind.resolution;
        if (r.Known()) {
            // With a real unit, x and y are converted through dots per inch to dots per metre,
            // PNG's only unit. Without one, the raw numbers are written as an aspect ratio.
            const bool metric = r.unit != ResolutionUnit::None;
            png_set_pHYs(png, info,
                         static_cast<png_uint_32>(std::lround(metric ? r.XPerInch() / kMetresPerInch : r.x)),
                         static_cast<png_uint_32>(std::lround(metric ? r.YPerInch() / kMetresPerInch : r.y)),
                         metric ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
        }
        png_write_info(png, info);
        // OpenCV rows are BGR; libpng swaps them to RGB as it writes.
        if (colour == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    // Runs both after success and after a longjmp; info may be null if its creation failed.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) error = reason;
    return ok;
}

// manager must be the first member so the err pointer libjpeg passes back can be cast to reach
// jump.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void JpegMessage(j_common_ptr) {}

// JFIF states density in dots per inch or per centimetre, as whole numbers up to 65535.
void SetDensity(jpeg_compress_struct& info, const Resolution& r) {
    if (!r.Known()) return;
    double x = r.x, y = r.y;
    info.density_unit = 0;
    if (r.unit == ResolutionUnit::Centimetre) {
        info.density_unit = 2;
    } else if (r.unit == ResolutionUnit::Inch) {
        info.density_unit = 1;
    } else if (r.unit == ResolutionUnit::Metre) {
        // Dots per metre from a PNG are most often a whole number of dots per inch.
        info.density_unit = 1;
        x = r.XPerInch();
        y = r.YPerInch();
        if (std::fabs(x - std::round(x)) > 0.05 || std::fabs(y - std::round(y)) > 0.05) {
            info.density_unit = 2;
            x = r.x / kCentimetresPerMetre;
            y = r.y / kCentimetresPerMetre;
        }
    }
    info.X_density = static_cast<UINT16>(std::min<double>(kMostJfifDensity, std::max(1.0, std::round(x))));
    info.Y_density = static_cast<UINT16>(std::min<double>(kMostJfifDensity, std::max(1.0, std::round(y))));
}

bool EncodeJpeg(const cv::Mat& image, const OutputKind& kind, std::string& bytes, std::string& error) {
    jpeg_compress_struct info;
    JpegErrors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFailed;
    errors.manager.output_message = JpegMessage;
    // setjmp is armed before any libjpeg call; a fatal error lands here, releases the compressor
    // and any output buffer, and fails.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error = "cannot encode JPEG";
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.cols);
    info.image_height = static_cast<JDIMENSION>(image.rows);
    info.input_components = image.channels();
    // JCS_EXT_BGR lets libjpeg-turbo read OpenCV's BGR rows as they are.
    info.in_color_space = image.channels() == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, kind.jpegQuality, TRUE);
    // Setting every sampling factor to 1 turns off chroma subsampling, giving 4:4:4.
    if (image.channels() == 3 && !kind.jpegSubsampled) {
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    info.write_JFIF_header = TRUE;
    SetDensity(info, kind.resolution);
    jpeg_start_compress(&info, TRUE);
    // Rows are passed one at a time straight from the Mat, without a copy of the page.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.ptr<unsigned char>(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bytes.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return true;
}

// The extension chooses OpenCV's format. A false return and a thrown cv::Exception are both
// reported as failures.
bool EncodeWithOpenCv(const cv::Mat& image, const std::string& extension, std::string& bytes,
                      std::string& error) {
    std::vector<uchar> encoded;
    try {
        if (!cv::imencode(extension, image, encoded)) {
            error = "cannot encode " + extension;
            return false;
        }
    } catch (const cv::Exception& e) {
        error = std::string("cannot encode: ") + e.what();
        return false;
    }
    bytes.assign(encoded.begin(), encoded.end());
    return true;
}

}  // namespace

bool EncodePage(const cv::Mat& image, const OutputKind& kind, std::string& bytes, std::string& error) {
    bytes.clear();
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3)) {
        error = "cannot encode an empty page or one that is not 8-bit grey or colour";
        return false;
    }
    if (kind.bilevel && image.channels() != 1) {
        error = "a 1-bit page must have one channel";
        return false;
    }
    if (kind.container == "png") return EncodePng(image, kind, bytes, error);
    if (kind.container == "jpg") return EncodeJpeg(image, kind, bytes, error);
    // Bilevel pages are written as .pbm, all others as .pnm.
    if (kind.container == "pnm") return EncodeWithOpenCv(image, kind.bilevel ? ".pbm" : ".pnm", bytes, error);
    error = "no single-page encoder for " + kind.container;
    return false;
}

}  // namespace pageclean
