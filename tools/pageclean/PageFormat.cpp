/*
 * Reads what a page was on disk, beyond its pixels. The container is judged from the file's first
 * bytes. TIFF, PNG and JPEG headers are then opened with libtiff, libpng and libjpeg to learn bit
 * depth, TIFF compression, an estimated JPEG quality, chroma subsampling and the stated
 * resolution. Each library's error path is diverted: libtiff's messages are dropped, and libpng
 * and libjpeg failures longjmp back to the reader. A damaged header therefore yields a format
 * carrying only its container instead of ending the program. Resolution converts stated densities
 * to dots per inch and formats them for reports.
 */
#include "PageFormat.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace pageclean {
namespace {

// These are multipliers from per-centimetre and per-metre densities to per-inch ones. For example,
// 118.11 dpcm × 2.54 ≈ 300 dpi, and 11811 dots per metre × 0.0254 ≈ 300 dpi.
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

// At most 12 bytes are read. A missing or short file gives a small gcount, fails every length
// check and returns "", which callers treat as unknown.
std::string ContainerOf(const std::string& path) {
    unsigned char magic[12] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
    const auto n = in.gcount();
    if (n >= 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0) return "png";
    if (n >= 4 && (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0)) return "tif";
    if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return "jpg";
    if (n >= 2 && magic[0] == 'B' && magic[1] == 'M') return "bmp";
    if (n >= 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6') return "pnm";
    if (n >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WEBP", 4) == 0)
        return "webp";
    return "";
}

// Returning without printing keeps libtiff from writing warnings and errors about damaged
// directories to the console.
int Quietly(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::vector<PageFormat> ReadTiff(const std::string& path) {
    std::vector<PageFormat> pages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quietly, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quietly, nullptr);
    TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return pages;
    // TIFFReadDirectory answers false after the last directory or on a broken one. A damaged later
    // directory therefore ends the list early, and PageReader then lets the first format stand for
    // every page.
    do {
        PageFormat page;
        page.container = "tif";
        // These values apply when a tag is absent; bilevel then means one bit and one sample per
        // pixel.
        uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        page.bilevel = bits == 1 && samples == 1;
        page.tiffCompression = compression;
        float x = 0.0f, y = 0.0f;
        // Resolution is set only when both axes are present and positive, otherwise it stays 0 and
        // Known() is false. Any unit besides centimetre and inch becomes None, meaning aspect
        // ratio only.
        if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) &&
            x > 0.0f && y > 0.0f) {
            TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
            page.resolution.x = x;
            page.resolution.y = y;
            page.resolution.unit = unit == RESUNIT_CENTIMETER ? ResolutionUnit::Centimetre
                                   : unit == RESUNIT_INCH     ? ResolutionUnit::Inch
                                                              : ResolutionUnit::None;
        }
        pages.push_back(page);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// libpng's error handler must not return, so it jumps back to the setjmp in ReadPng.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarned(png_structp, png_const_charp) {}

bool ReadPng(std::FILE* file, PageFormat& page) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Without volatile, the value written before a longjmp could be lost when setjmp returns the
    // second time.
    volatile bool ok = false;  // set after setjmp, read after a longjmp
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        page.bilevel =
            png_get_bit_depth(png, info) == 1 && png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY;
        png_uint_32 x = 0, y = 0;
        int unit = PNG_RESOLUTION_UNKNOWN;
        // Only a metre unit gives real dots. For example, 11811 per metre shows later as 300 dpi.
        if (png_get_pHYs(png, info, &x, &y, &unit) && x > 0 && y > 0) {
            page.resolution.x = x;
            page.resolution.y = y;
            page.resolution.unit =
                unit == PNG_RESOLUTION_METER ? ResolutionUnit::Metre : ResolutionUnit::None;
        }
        ok = true;
    }
    // This runs on both the normal path and the jump path. Info may be null if its allocation
    // failed.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

// The quality 1-100 whose scaling of the standard luminance table comes nearest to the table the
// file uses (the scaling every libjpeg-based writer applies), so a page can be written again as
// coarsely as it was and no coarser.
int EstimateJpegQuality(const JQUANT_TBL* table) {
    // The luminance table of the JPEG standard (Annex K), in natural order.
    static const int kStandard[DCTSIZE2] = {
        16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
        69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
    // A missing table gives 0, the "unknown" quality.
    if (!table) return 0;
    int best = 0;
    long bestDistance = -1;
    for (int quality = 1; quality <= 100; ++quality) {
        // This is the scaling rule of libjpeg's quality setting. Quality 50 gives scale 100, the
        // standard table unchanged. Quality 75 gives 50, so an entry of 16 becomes (16×50+50)/100
        // = 8. Quality 10 gives 500, making 16 into 80.
        const long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        long distance = 0;
        for (int i = 0; i < DCTSIZE2; ++i) {
            long value = (kStandard[i] * scale + 50) / 100;
            // Entries are clamped to 1..255. At quality 100 the scale is 0, and every entry clamps
            // up to 1.
            value = std::min(255L, std::max(1L, value));
            distance += std::labs(value - static_cast<long>(table->quantval[i]));  // both in natural order
        }
        // With a strict less-than, a tie keeps the lower quality.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = quality;
        }
    }
    return best;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The cast is valid because info->err points at errors.manager, the first member of JpegErrors.
void JpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void JpegMessage(j_common_ptr) {}

bool ReadJpeg(std::FILE* file, PageFormat& page) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFailed;
    errors.manager.output_message = JpegMessage;
    // Errors after this point jump back here. The decompressor is destroyed, and ReadPageFormats
    // keeps its container-only format because ReadJpeg was filling a copy.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    // Only the header is read; no pixel data is decompressed.
    jpeg_read_header(&info, TRUE);
    // Density 1:1 without a unit is what writers put when they know nothing.
    const bool stated = info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0 &&
                        (info.density_unit != 0 || info.X_density != info.Y_density || info.X_density != 1);
    if (stated) {
        page.resolution.x = info.X_density;
        page.resolution.y = info.Y_density;
        page.resolution.unit = info.density_unit == 1   ? ResolutionUnit::Inch
                               : info.density_unit == 2 ? ResolutionUnit::Centimetre
                                                        : ResolutionUnit::None;
    }
    page.jpegQuality = EstimateJpegQuality(info.quant_tbl_ptrs[0]);
    // The result is true when luma is sampled horizontally more finely than the second component,
    // as in 2 against 1. Grey JPEGs with fewer than three components get false.
    page.jpegSubsampled =
        info.num_components >= 3 && info.comp_info[0].h_samp_factor > info.comp_info[1].h_samp_factor;
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

// Units Inch and None return x unchanged.
double Resolution::XPerInch() const {
    return unit == ResolutionUnit::Centimetre ? x * kCentimetresPerInch
           : unit == ResolutionUnit::Metre    ? x * kMetresPerInch
                                              : x;
}

double Resolution::YPerInch() const {
    return unit == ResolutionUnit::Centimetre ? y * kCentimetresPerInch
           : unit == ResolutionUnit::Metre    ? y * kMetresPerInch
                                              : y;
}

// A figure as people write it: whole when it is within a twentieth of a whole (a PNG's dots per
// metre rarely give a whole number of dots per inch), else with one decimal.
static std::string Figure(double value) {
    char text[32];
    const double whole = std::round(value);
    // For example, 299.9994 and 299.96 print as "300", while 299.5 prints as "299.5".
    if (std::fabs(value - whole) < 0.05)
        std::snprintf(text, sizeof text, "%.0f", whole);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Resolution::Describe() const {
    if (!Known()) return "none";
    if (unit == ResolutionUnit::None) return "aspect " + Figure(x) + ":" + Figure(y);
    // Centimetre densities are shown as stated, in dpcm. Inch and metre are both shown in dpi, so
    // 11811×11811 per metre reads "300x300 dpi".
    if (unit == ResolutionUnit::Centimetre) return Figure(x) + "x" + Figure(y) + " dpcm";
    return Figure(XPerInch()) + "x" + Figure(YPerInch()) + " dpi";
}

std::vector<PageFormat> ReadPageFormats(const std::string& path) {
    PageFormat page;
    page.container = ContainerOf(path);
    // A TIFF whose header libtiff cannot open falls through to the single container-only format.
    // Other containers get only their container. The result always has at least one entry.
    if (page.container == "tif") {
        std::vector<PageFormat> pages = ReadTiff(path);
        if (!pages.empty()) return pages;
    } else if (page.container == "png" || page.container == "jpg") {
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            PageFormat read = page;
            // Reading into a copy means a header that fails halfway contributes none of its partly
            // read fields.
            if (page.container == "png" ? ReadPng(file, read) : ReadJpeg(file, read)) page = read;
            std::fclose(file);
        }
    }
    return {page};
}

}  // namespace pageclean
