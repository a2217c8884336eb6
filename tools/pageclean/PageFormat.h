#pragma once

// What an input page was on the disk, beyond its pixels, so that its outputs can keep it: the
// container, whether it had one bit per pixel, how a TIFF page was compressed, and the
// resolution as the file stated it (TIFF XResolution/YResolution/ResolutionUnit, PNG pHYs, JPEG
// JFIF density). Read with the image libraries themselves (libtiff, libpng, libjpeg), which
// OpenCV's decoders do not report.

#include <string>
#include <vector>

namespace pageclean {

enum class ResolutionUnit { None, Inch, Centimetre, Metre };

struct Resolution {
    double x = 0.0;  // dots per unit; 0 when the file states none
    double y = 0.0;
    ResolutionUnit unit = ResolutionUnit::None;  // None: only the aspect ratio is stated

    bool Known() const { return x > 0.0 && y > 0.0; }
    // The values in dots per inch (unchanged for unit None).
    double XPerInch() const;
    double YPerInch() const;
    // "300x300 dpi", "118x118 dpcm", "aspect 1:1", or "none".
    std::string Describe() const;
};

struct PageFormat {
    std::string container;       // png, tif, jpg, bmp, pnm, webp (from the file's first bytes); "" unknown
    bool bilevel = false;        // one bit per pixel
    int tiffCompression = 0;     // libtiff's COMPRESSION_* value of a TIFF page, 0 for other containers
    int jpegQuality = 0;         // a JPEG's quality (1-100) as its luminance table shows it; 0 unknown
    bool jpegSubsampled = true;  // a colour JPEG's chroma stored at half resolution
    Resolution resolution;
};

// The format of each page of the file (one entry for single-page containers, one per directory
// of a TIFF). Unreadable headers give a format with only the container set.
std::vector<PageFormat> ReadPageFormats(const std::string& path);

}  // namespace pageclean
