/*
 * Writes pages into a TIFF through libtiff. Open wraps a duplicate of the caller's descriptor with
 * handlers that keep libtiff's latest error text in failure_ and drop its warnings. AddPage sets
 * one directory's tags, converts each row to libtiff's layout and writes it. Close flushes and
 * releases the handle. failure_ is shared by all three, so a failed libtiff call is reported with
 * libtiff's own message. Calls go Open, then AddPage once per page in order, then Close; the
 * destructor closes a handle left open but reports nothing.
 */
#include "TiffWriter.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include <tiffio.h>

namespace pageclean {
namespace {

// Predictor 2 stores each sample as its difference from the one to its left, which suits LZW and
// Deflate on smooth grey and colour rows.
constexpr int kPredictorHorizontal = 2;

// Error handler: formats libtiff's message into the string passed as user, replacing the previous
// message; text beyond 511 characters is cut off.
int Remember(TIFF*, void* user, const char*, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    *static_cast<std::string*>(user) = text;
    return 1;
}

// Drops every warning, so only errors ever reach failure_.
int Ignore(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Writes no resolution tags when the resolution is unknown. Inch and centimetre values go out
// unchanged. Metre values are rewritten in dots per inch, since TIFF has no metre unit, and
// snapped when both lie within 0.05 of a whole number: 299.97 becomes 300, but 299.9 stays. Any
// other unit keeps x and y with RESUNIT_NONE.
void SetResolution(TIFF* tiff, const Resolution& r) {
    if (!r.Known()) return;
    float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    uint16_t unit = RESUNIT_NONE;
    if (r.unit == ResolutionUnit::Inch) {
        unit = RESUNIT_INCH;
    } else if (r.unit == ResolutionUnit::Centimetre) {
        unit = RESUNIT_CENTIMETER;
    } else if (r.unit == ResolutionUnit::Metre) {
        // A PNG's dots per metre, most often a whole number of dots per inch.
        unit = RESUNIT_INCH;
        x = static_cast<float>(r.XPerInch());
        y = static_cast<float>(r.YPerInch());
        if (std::fabs(x - std::round(x)) < 0.05f && std::fabs(y - std::round(y)) < 0.05f) {
            x = std::round(x);
            y = std::round(y);
        }
    }
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, x);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, y);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
}

}  // namespace

// Only Close reports whether buffered data reached the file; closing here discards that outcome.
TiffWriter::~TiffWriter() {
    if (tiff_) TIFFClose(tiff_);
}

// Duplicates fd because TIFFClose closes the descriptor it was given, and the caller's descriptor
// must stay open. On failure the duplicate is closed here, since libtiff never took it.
bool TiffWriter::Open(int fd, const std::string& name, std::string& error) {
    const int copy = ::dup(fd);
    if (copy < 0) {
        error = "cannot write " + name;
        return false;
    }
    // The options only carry the handlers into the open call, so they are freed right after it.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Remember, &failure_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Ignore, nullptr);
    tiff_ = TIFFFdOpenExt(copy, name.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tiff_) {
        ::close(copy);
        error = "cannot write TIFF " + name + ": " + failure_;
        return false;
    }
    return true;
}

// Rejects the page before touching libtiff when there is no open file, the image is empty, its
// depth is not 8 bits, it has neither 1 nor 3 channels, or a bilevel kind is given a colour image.
bool TiffWriter::AddPage(const cv::Mat& image, const OutputKind& kind, int pageCount, std::string& error) {
    if (!tiff_ || image.empty() || image.depth() != CV_8U ||
        (image.channels() != 1 && image.channels() != 3) || (kind.bilevel && image.channels() != 1)) {
        error = "cannot write this page as TIFF";
        return false;
    }
    const bool colour = image.channels() == 3;
    TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.cols));
    TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.rows));
    TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(kind.bilevel ? 1 : 8));
    TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(colour ? 3 : 1));
    TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Fax pages are white-is-zero: the coding starts every line on white paper.
    TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC,
                 kind.bilevel ? PHOTOMETRIC_MINISWHITE
                 : colour     ? PHOTOMETRIC_RGB
                              : PHOTOMETRIC_MINISBLACK);
    // A tiffCompression of 0 falls back to LZW. TIFFSetField refuses a codec this libtiff cannot
    // write, which ends the page here with no rows written.
    const int compression = kind.tiffCompression != 0 ? kind.tiffCompression : COMPRESSION_LZW;
    if (TIFFSetField(tiff_, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression)) != 1) {
        error = "TIFF compression " + std::to_string(compression) + " cannot be written";
        return false;
    }
    // Bilevel pages and codecs other than LZW and Deflate get no predictor.
    if (!kind.bilevel && (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE))
        TIFFSetField(tiff_, TIFFTAG_PREDICTOR, kPredictorHorizontal);
    // Fax codings compress a page best as one strip.
    TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP,
                 kind.bilevel ? static_cast<uint32_t>(image.rows) : TIFFDefaultStripSize(tiff_, 0));
    // In a multi-page file each directory is marked as one page of a document; a single page keeps
    // the default subfile type.
    if (pageCount > 1) TIFFSetField(tiff_, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    SetResolution(tiff_, kind.resolution);

    const size_t width = static_cast<size_t>(image.cols);
    // A bilevel row packs eight pixels per byte, so 10 pixels take (10 + 7) / 8 = 2 bytes. An
    // 8-bit row takes width times channels bytes.
    std::vector<unsigned char> row(kind.bilevel ? (width + 7) / 8
                                                : width * static_cast<size_t>(image.channels()));
    for (int y = 0; y < image.rows; ++y) {
        const unsigned char* in = image.ptr<unsigned char>(y);
        if (kind.bilevel) {
            // The row is cleared first because only dark pixels set bits. Under min-is-white a set
            // bit is black, so pixels below 128 become 1, most significant bit first: pixel 9 sets
            // 0x40 in byte 1.
            std::fill(row.begin(), row.end(), 0);
            for (size_t x = 0; x < width; ++x)
                if (in[x] < 128) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        } else if (colour) {
            // OpenCV rows are BGR while PHOTOMETRIC_RGB wants RGB, so the first and third samples
            // of each pixel swap.
            for (size_t x = 0; x < width; ++x) {
                row[3 * x] = in[3 * x + 2];
                row[3 * x + 1] = in[3 * x + 1];
                row[3 * x + 2] = in[3 * x];
            }
        } else {
            std::copy(in, in + width, row.begin());
        }
        // Rows are written in order from 0, as compressed scanline writing needs. Sample 0 is
        // passed because the samples are stored contiguously.
        if (TIFFWriteScanline(tiff_, row.data(), static_cast<uint32_t>(y), 0) != 1) {
            error = "cannot write TIFF: " + failure_;
            return false;
        }
    }
    // Ends this page's directory, so the next AddPage starts a new one.
    if (!TIFFWriteDirectory(tiff_)) {
        error = "cannot write TIFF: " + failure_;
        return false;
    }
    return true;
}

// Closing twice, or without Open, succeeds. failure_ is cleared so that only a message raised
// while flushing counts. The handle is released and nulled even when the flush fails, so the
// destructor never closes it again.
bool TiffWriter::Close(std::string& error) {
    if (!tiff_) return true;
    failure_.clear();
    const int flushed = TIFFFlush(tiff_);
    TIFFClose(tiff_);
    tiff_ = nullptr;
    if (flushed != 1 || !failure_.empty()) {
        error = "cannot write TIFF: " + failure_;
        return false;
    }
    return true;
}

}  // namespace pageclean
