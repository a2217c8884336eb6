#pragma once

// What a cleaner took from a page: the ink it turned light inside the readable words of the
// original, and the colour it wiped. Original and cleaned page must have the same geometry (the
// cleaner neither turned, cropped nor split the page).
//
// Definitions:
// - ink: a pixel of the original darker than the original's Otsu threshold (grey);
// - became light: the same pixel of the cleaned page at or above that threshold and lighter by at
//   least 16 grey levels (a pixel just below the threshold that a recolouring nudges across it
//   is not erased ink);
// - a word is damaged when more than 3 % of the ink inside its box became light;
// - colour: a pixel of the original with HSV saturation >= 60 (0..255 scale) and chroma (largest
//   minus smallest channel) >= 24, so that near-black pixels, whose hue is noise, are not colour;
// - wiped: a colour pixel that is no longer colour in the cleaned page and became lighter by at
//   least 16 grey levels.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "WordReader.h"

namespace contentloss {

constexpr double kDamagedInkShare = 0.03;

struct WordLoss {
    OcrWord word;
    long ink = 0;
    long lost = 0;
    double Share() const { return ink > 0 ? static_cast<double>(lost) / static_cast<double>(ink) : 0.0; }
    bool Damaged() const { return Share() > kDamagedInkShare; }
};

struct PageLoss {
    bool measured = false;
    std::string problem;          // why not measured
    int inkLevel = 0;             // grey level from which a pixel is paper
    std::vector<WordLoss> words;  // the readable words holding ink
    int damaged = 0;
    long pageInk = 0;      // ink pixels of the whole page
    long pageInkLost = 0;  // of them, light in the cleaned page
    long colour = 0;       // colour pixels of the original
    long wiped = 0;
    std::vector<cv::Rect> wipedRegions;  // the largest wiped areas, largest first
    double WipedShare() const {
        return colour > 0 ? static_cast<double>(wiped) / static_cast<double>(colour) : 0.0;
    }
};

// original and cleaned: 8-bit BGR. words: the readable words of the original.
PageLoss MeasurePageLoss(const cv::Mat& original, const cv::Mat& cleaned, const std::vector<OcrWord>& words);

// The colour pixels of a BGR page (255 = colour), as defined above.
cv::Mat ColourMask(const cv::Mat& bgr);

}  // namespace contentloss
