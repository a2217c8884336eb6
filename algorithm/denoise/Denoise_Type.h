#pragma once

#include <cstdint>

// Kind of document a page belongs to; the host decides it, the library never derives it.
// CImageAlgorithmFindNoise::Excute answers false for any other value.
enum Denoise_Type : std::int32_t {
    DENOISE_DOCUMENT = 0,       // ordinary document page
    DENOISE_TABLE = 1,          // table page
    DENOISE_LICENCE = 2,        // certificate page
    DENOISE_DRAWING_SHEET = 3,  // drawing sheet
    DENOISE_OTHER = 4,          // any other page
};
