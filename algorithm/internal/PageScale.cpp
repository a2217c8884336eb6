/*
 * Relates a page to A4 at 300 dpi. MeasurePageSides orders the two sides, tests the A4 ratio and
 * forms one factor per side. ChooseSideFactor reduces the two factors to one, and
 * PageScaleFromSides chains the two calls. ScaleThreshold applies a factor to a pixel threshold
 * given for the reference page.
 */
#include "internal/PageScale.h"

#include <algorithm>
#include <cmath>

#include "internal/Rounding.h"

namespace algorithm {

namespace {

// SideFactorChoice::Graded: how far apart the side factors may be for the larger to be taken,
// and the window in which a single side's factor is trusted alone.
constexpr float kGradedCloseFactors = 0.2f;
constexpr float kGradedModerateFactors = 0.4f;
constexpr float kGradedNearUnitLow = 0.9f;
constexpr float kGradedNearUnitHigh = 1.1f;

// Example: long 0.5 and short 0.95 differ by 0.45, and only the short factor lies in (0.9, 1.1),
// so the result is 0.95. Long 1.3 and short 1.6 differ by 0.3, neither lies in the window, so the
// result is the larger, 1.6. Long 0.5 and short 1.5 give their mean, 1.0.
float GradedFactor(float longFactor, float shortFactor) {
    const float difference = std::fabs(longFactor - shortFactor);
    if (difference < kGradedCloseFactors) return std::max(longFactor, shortFactor);
    if (longFactor > kGradedNearUnitLow && longFactor < kGradedNearUnitHigh) return longFactor;
    if (shortFactor > kGradedNearUnitLow && shortFactor < kGradedNearUnitHigh) return shortFactor;
    if (difference < kGradedModerateFactors) return std::max(longFactor, shortFactor);
    return (longFactor + shortFactor) / 2.0f;
}

}  // namespace

float LongSideScale(const cv::Mat& image) {
    return static_cast<float>(std::max(image.rows, image.cols)) / kReferenceLongSide;
}

// Example: base 10 at scale 0.25 gives 2.5, which rounds to 3.
int ScaleThreshold(int base, float scale) { return RoundHalfAwayFromZero(static_cast<float>(base) * scale); }

PageSideFactors MeasurePageSides(int sideA, int sideB) {
    PageSideFactors factors;
    // A non-positive side leaves valid false, which ChooseSideFactor turns into 1.
    if (sideA <= 0 || sideB <= 0) return factors;
    const float longSide = static_cast<float>(sideA > sideB ? sideA : sideB);
    const float shortSide = static_cast<float>(sideA > sideB ? sideB : sideA);
    const float ratio = longSide / shortSide;
    factors.valid = true;
    // The reference page, 3508 x 2479, gives ratio 1.415: A4-shaped, factor 1. A 2000 x 1000 page
    // gives ratio 2, so its long factor is 0.570 and its short factor 0.403.
    factors.a4Shaped = ratio > kA4RatioLow && ratio < kA4RatioHigh;
    factors.longFactor = longSide / kReferenceLongSide;
    factors.shortFactor = shortSide / kReferenceShortSide;
    return factors;
}

float ChooseSideFactor(const PageSideFactors& factors, SideFactorChoice choice) {
    if (!factors.valid) return 1.0f;
    // An A4-shaped page ignores choice.
    if (factors.a4Shaped) return factors.longFactor;
    switch (choice) {
        case SideFactorChoice::Larger:
            return factors.longFactor > factors.shortFactor ? factors.longFactor : factors.shortFactor;
        case SideFactorChoice::NearerToOne: {
            const float longDistance = std::fabs(factors.longFactor - 1.0f);
            const float shortDistance = std::fabs(factors.shortFactor - 1.0f);
            return longDistance < shortDistance ? factors.longFactor : factors.shortFactor;
        }
        case SideFactorChoice::Graded:
            return GradedFactor(factors.longFactor, factors.shortFactor);
    }
    // Reached only for a choice value outside the enumerators.
    return 1.0f;
}

float PageScaleFromSides(int sideA, int sideB, SideFactorChoice choice) {
    return ChooseSideFactor(MeasurePageSides(sideA, sideB), choice);
}

}  // namespace algorithm
