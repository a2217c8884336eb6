/*
 * Computes the weights and biases of the three decoder layers from the level spacing and the input
 * slope: two distance units, one window unit and one unit weight per level window.
 */
#include "CodeDecoder.h"

#include <cmath>

#include "StandInCodes.h"

namespace standin {

namespace {
constexpr double kClip = 6.0;  // upper bound of ReLU6
}

CodeDecoder BuildCodeDecoder(int channels, const std::vector<LevelWindow>& windows, double slope,
                             const std::vector<double>& offsets) {
    const int count = static_cast<int>(windows.size());
    CodeDecoder decoder{DenseLayer(channels, 2 * count), DenseLayer(2 * count, count),
                        DenseLayer(count, count)};
    const double unit = std::fabs(slope);  // input units per sample step
    const double halfWidth = unit * kLevelStep / 2.0;
    // Example with slope -1: unit is 1, halfWidth is 8 and sharpness is 6 / (8 - 4) = 1.5, so a
    // distance of 4 gives 1.5 x (8 - 4) = 6 (the clip) and a distance of 8 gives 0.
    const double sharpness = kClip / (halfWidth - unit * kLevelCore);
    for (int k = 0; k < count; ++k) {
        const LevelWindow& w = windows[static_cast<size_t>(k)];
        const double centre = slope * w.level + offsets[static_cast<size_t>(w.channel)];
        // Units 2k and 2k+1 hold y - centre and centre - y; after ReLU one is |y - centre| and the
        // other 0, so the window row's equal weights -sharpness see exactly the distance.
        decoder.distance.At(2 * k, w.channel) = 1.0f;
        decoder.distance.bias[static_cast<size_t>(2 * k)] = static_cast<float>(-centre);
        decoder.distance.At(2 * k + 1, w.channel) = -1.0f;
        decoder.distance.bias[static_cast<size_t>(2 * k + 1)] = static_cast<float>(centre);

        decoder.window.At(k, 2 * k) = static_cast<float>(-sharpness);
        decoder.window.At(k, 2 * k + 1) = static_cast<float>(-sharpness);
        decoder.window.bias[static_cast<size_t>(k)] = static_cast<float>(sharpness * halfWidth);

        decoder.unit.At(k, k) = static_cast<float>(1.0 / kClip);
    }
    return decoder;
}

}  // namespace standin
