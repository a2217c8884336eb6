// Size factors of the two noise finders, set from the page sides given to the constructor.
// Both treat an A4-shaped page (1.38 < long / short < 1.45) alike; otherwise the plain denoiser
// takes the larger side factor and the document-kind finder the one nearer to 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameProbes.h"
#include "internal/PageScale.h"

namespace {

struct ScaleCase {
    std::string name;
    int sideA;
    int sideB;
    float denoiseScale;
    int smallInkLimit;  // round(400 x denoiseScale)
    int tallHeight;     // round(20 x denoiseScale)
    int marginHeight;   // round(36 x denoiseScale)
    float findNoiseScale;
};

std::vector<ScaleCase> ScaleCases() {
    return {
        {"A4 portrait at 300 dpi", 2480, 3508, 1.0f, 400, 20, 36, 1.0f},
        {"A4 landscape at 300 dpi", 3508, 2480, 1.0f, 400, 20, 36, 1.0f},
        {"A4 at 150 dpi", 1240, 1754, 0.5f, 200, 10, 18, 0.5f},
        // square: max(1000 / 3508, 1000 / 2479) = 1000 / 2479 for both; 36 x 0.4034 = 14.52
        // rounds up, so truncation would show here
        {"square page", 1000, 1000, 1000.0f / 2479.0f, 161, 8, 15, 1000.0f / 2479.0f},
        // long factor 1.5, short factor 1.05: the plain denoiser takes 1.5, the other 1.05
        {"wide strip, short side nearer to one", 5262, 2603, 1.5f, 600, 30, 54, 2603.0f / 2479.0f},
        // long factor 1.425, short factor 0.403: both take the long side's
        {"long strip, long side nearer to one", 1000, 5000, 5000.0f / 3508.0f, 570, 29, 51,
         5000.0f / 3508.0f},
        // long factor 0.855, short 0.403
        {"landscape strip", 3000, 1000, 3000.0f / 3508.0f, 342, 17, 31, 3000.0f / 3508.0f},
        // the A4 window is open: a ratio of exactly 1.38 or 1.45 is not A4-shaped
        // at 1.38 the plain denoiser takes the larger, short side's factor (A4 would take the
        // long side's); at 1.45 the other finder takes the short side's, nearer to 1
        {"ratio 1.38 is not A4", 10000, 13800, 10000.0f / 2479.0f, 1614, 81, 145, 13800.0f / 3508.0f},
        {"ratio 1.39 is A4", 10000, 13900, 13900.0f / 3508.0f, 1585, 79, 143, 13900.0f / 3508.0f},
        {"ratio 1.44 is A4", 10000, 14400, 14400.0f / 3508.0f, 1642, 82, 148, 14400.0f / 3508.0f},
        {"ratio 1.45 is not A4", 10000, 14500, 14500.0f / 3508.0f, 1653, 83, 149, 10000.0f / 2479.0f},
        {"zero side", 0, 3508, 1.0f, 400, 20, 36, 1.0f},
        {"zero other side", 2480, 0, 1.0f, 400, 20, 36, 1.0f},
        {"negative side", -2480, 3508, 1.0f, 400, 20, 36, 1.0f},
        {"both negative", -1000, -1000, 1.0f, 400, 20, 36, 1.0f},
    };
}

TEST(FrameDenoiseScale, DenoiseScalesItsThreeLimits) {
    for (const ScaleCase& c : ScaleCases()) {
        SCOPED_TRACE(c.name);
        DenoiseProbe denoise(c.sideA, c.sideB);
        EXPECT_FLOAT_EQ(denoise.scale, c.denoiseScale);
        EXPECT_EQ(denoise.smallInkLimit, c.smallInkLimit);
        EXPECT_EQ(denoise.tallHeight, c.tallHeight);
        EXPECT_EQ(denoise.marginHeight, c.marginHeight);
        // never scaled
        EXPECT_EQ(denoise.smearDistance, 20);
        EXPECT_EQ(denoise.binaryThreshold, 240.0);
    }
}

TEST(FrameDenoiseScale, FindNoisePicksFactorNearerToOne) {
    for (const ScaleCase& c : ScaleCases()) {
        SCOPED_TRACE(c.name);
        FindNoiseProbe noise(c.sideA, c.sideB);
        EXPECT_FLOAT_EQ(noise.scale, c.findNoiseScale);
    }
}

// Whole-number page sides never put the two factors at exactly the same distance from 1, so
// the tie rule is checked on the shared choice itself: the short side's factor wins.
TEST(FrameDenoiseScale, EqualDistanceFromOneTakesShortSideFactor) {
    algorithm::PageSideFactors factors;
    factors.valid = true;
    factors.a4Shaped = false;
    factors.longFactor = 1.25f;
    factors.shortFactor = 0.75f;
    EXPECT_EQ(algorithm::ChooseSideFactor(factors, algorithm::SideFactorChoice::NearerToOne), 0.75f);
    EXPECT_EQ(algorithm::ChooseSideFactor(factors, algorithm::SideFactorChoice::Larger), 1.25f);

    factors.longFactor = 0.75f;
    factors.shortFactor = 1.25f;
    EXPECT_EQ(algorithm::ChooseSideFactor(factors, algorithm::SideFactorChoice::NearerToOne), 1.25f);
}

TEST(FrameDenoiseScale, CopiesKeepScaleAndLimits) {
    DenoiseProbe denoise(1000, 1000);
    DenoiseProbe copy(denoise);
    DenoiseProbe assigned(2480, 3508);
    assigned = denoise;
    for (const DenoiseProbe* d : {&copy, &assigned}) {
        EXPECT_FLOAT_EQ(d->scale, 1000.0f / 2479.0f);
        EXPECT_EQ(d->smallInkLimit, 161);
        EXPECT_EQ(d->tallHeight, 8);
        EXPECT_EQ(d->marginHeight, 15);
    }
    FindNoiseProbe noise(5262, 2603);
    FindNoiseProbe noiseCopy(noise);
    FindNoiseProbe noiseAssigned(2480, 3508);
    noiseAssigned = noise;
    EXPECT_FLOAT_EQ(noiseCopy.scale, 2603.0f / 2479.0f);
    EXPECT_FLOAT_EQ(noiseAssigned.scale, 2603.0f / 2479.0f);
}

}  // namespace
