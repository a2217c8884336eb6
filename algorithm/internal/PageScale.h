#pragma once

// Size factors that relate a page to the reference page (A4 at 300 dpi, 3508 x 2479 pixels), and
// the scaling of pixel thresholds by them. All arithmetic is single precision; scaled thresholds
// are rounded half away from zero.
//
// Three ways to measure a page occur:
//  - LongSideScale: long side / 3508, whatever the page's shape;
//  - PageScaleFromSides with a SideFactorChoice: an A4-shaped page takes long side / 3508,
//    other pages choose between the long and the short side's factor by one of the rules below.

#include <opencv2/core.hpp>

namespace algorithm {

constexpr float kReferenceLongSide = 3508.0f;   // pixels, A4 at 300 dpi
constexpr float kReferenceShortSide = 2479.0f;  // pixels, A4 at 300 dpi
// Long side / short side strictly inside this window counts as an A-series sheet (A4: 1.415).
constexpr float kA4RatioLow = 1.38f;
constexpr float kA4RatioHigh = 1.45f;

// max(rows, cols) / kReferenceLongSide. Not meaningful for an empty image.
float LongSideScale(const cv::Mat& image);

// A pixel threshold given for the reference page, scaled: base x scale (single precision),
// rounded half away from zero.
int ScaleThreshold(int base, float scale);

// The two side factors of a page given by two side lengths in pixels, in either order.
struct PageSideFactors {
    bool valid = false;        // both sides positive; otherwise the factors are meaningless
    bool a4Shaped = false;     // kA4RatioLow < long / short < kA4RatioHigh
    float longFactor = 1.0f;   // long side / kReferenceLongSide
    float shortFactor = 1.0f;  // short side / kReferenceShortSide
};

PageSideFactors MeasurePageSides(int sideA, int sideB);

// How a page that is not A4-shaped chooses between its two side factors.
enum class SideFactorChoice {
    Larger,       // the larger factor: thresholds never shrink below what either side asks for
    NearerToOne,  // the factor nearer to 1 (the short side's on equal distance)
    // Graded by how far apart the factors are: factors closer than 0.2 give the larger; else a
    // factor in (0.9, 1.1) is trusted alone (the long side's first); else factors closer than 0.4
    // give the larger; else their mean.
    Graded,
};

// Size factor of measured sides: 1 when a side was not positive, the long side's factor for an
// A4-shaped page, otherwise the factor picked by choice. With integer sides the two distances to
// 1 of NearerToOne are never equal in practice; the tie rule still holds for any factors given.
float ChooseSideFactor(const PageSideFactors& factors, SideFactorChoice choice);

// Size factor of a page given by its two side lengths in pixels, in either order.
float PageScaleFromSides(int sideA, int sideB, SideFactorChoice choice);

}  // namespace algorithm
