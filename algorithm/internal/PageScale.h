#pragma once

// Size factors that relate a page to the reference page (A4 at 300 dpi, 3508 x 2479 pixels),
// and the rounding used for scaled pixel thresholds. All arithmetic is single precision.

#include <cmath>

namespace algorithm {

constexpr float kReferenceLongSide = 3508.0f;   // pixels, A4 at 300 dpi
constexpr float kReferenceShortSide = 2479.0f;  // pixels, A4 at 300 dpi
// Long side / short side strictly inside this window counts as an A-series sheet (A4: 1.415).
constexpr float kA4RatioLow = 1.38f;
constexpr float kA4RatioHigh = 1.45f;

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3), the rounding of every scaled threshold.
inline int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

// The two side factors of a page given by two side lengths in pixels, in either order.
struct PageSideFactors {
    bool valid = false;        // both sides positive; otherwise the factors are meaningless
    bool a4Shaped = false;     // kA4RatioLow < long / short < kA4RatioHigh
    float longFactor = 1.0f;   // long side / kReferenceLongSide
    float shortFactor = 1.0f;  // short side / kReferenceShortSide
};

inline PageSideFactors MeasurePageSides(int sideA, int sideB) {
    PageSideFactors factors;
    if (sideA <= 0 || sideB <= 0) return factors;
    const float longSide = static_cast<float>(sideA > sideB ? sideA : sideB);
    const float shortSide = static_cast<float>(sideA > sideB ? sideB : sideA);
    const float ratio = longSide / shortSide;
    factors.valid = true;
    factors.a4Shaped = ratio > kA4RatioLow && ratio < kA4RatioHigh;
    factors.longFactor = longSide / kReferenceLongSide;
    factors.shortFactor = shortSide / kReferenceShortSide;
    return factors;
}

// How a non-A4 page chooses between its two side factors.
enum class SideFactorChoice {
    Larger,       // the larger factor: thresholds never shrink below what either side asks for
    NearerToOne,  // the factor nearer to 1 (the short side's on equal distance)
};

// Size factor of measured sides: 1 when a side was not positive, the long side's factor for an
// A4-shaped page, otherwise the factor picked by choice. With integer sides the two distances
// to 1 are never equal in practice; the tie rule still holds for any factors given.
inline float ChooseSideFactor(const PageSideFactors& factors, SideFactorChoice choice) {
    if (!factors.valid) return 1.0f;
    if (factors.a4Shaped) return factors.longFactor;
    if (choice == SideFactorChoice::Larger) {
        return factors.longFactor > factors.shortFactor ? factors.longFactor : factors.shortFactor;
    }
    const float longDistance = std::fabs(factors.longFactor - 1.0f);
    const float shortDistance = std::fabs(factors.shortFactor - 1.0f);
    return longDistance < shortDistance ? factors.longFactor : factors.shortFactor;
}

// Size factor of a page given by its two side lengths in pixels, in either order.
inline float PageScaleFromSides(int sideA, int sideB, SideFactorChoice choice) {
    return ChooseSideFactor(MeasurePageSides(sideA, sideB), choice);
}

}  // namespace algorithm
