#pragma once

// How a cleaned page is written: chosen from what its input was, so that a master stays a
// master. One bit per pixel stays one bit (the cleaned page is thresholded back at its own Otsu
// threshold), a TIFF keeps its compression (Group 4 stays Group 4), grey stays grey and colour
// colour (the pixels keep their channels), the resolution is carried over. --format may change
// the container; what the new container cannot hold is said in the page's notes.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "PageFormat.h"

namespace pageclean {

// The containers --format accepts, in the order help lists them.
const std::vector<std::string>& OutputContainers();

// A JPEG page is written again at the quality its own tables show, and with its chroma
// subsampling: quantising with the same steps changes a re-encoded page least, keeps its look and
// its size. Pages that were not JPEG (or whose tables tell nothing) get this quality, at which
// no blocking shows around text, with full-resolution chroma. Never below the floor, where
// re-encoding would add visible loss to a page already coarse.
constexpr int kJpegQuality = 95;
constexpr int kLowestJpegQuality = 50;

struct OutputKind {
    std::string container;    // png, tif, jpg, pnm
    bool bilevel = false;     // one bit per pixel; the image holds only 0 and 255
    int tiffCompression = 0;  // libtiff's COMPRESSION_* value, for tif
    Resolution resolution;    // as the input stated it; written in the container's own unit
    int jpegQuality = kJpegQuality;
    bool jpegSubsampled = false;  // chroma at half resolution
};

// The kind for a page read as source and written as container; notes get a line for each thing
// the output cannot keep and for a change of container.
OutputKind ChooseOutputKind(const PageFormat& source, const std::string& container,
                            std::vector<std::string>& notes);

// The page as the kind stores it: a one-bit kind gets the page thresholded at its Otsu level
// (said in notes), any other the page unchanged.
cv::Mat ForOutput(const cv::Mat& page, const OutputKind& kind, std::vector<std::string>& notes);

}  // namespace pageclean
