#pragma once

// The layers that turn the darkest samples of an image into exact one-hot level indicators.
//
// Input: one value per code channel, y = slope x (darkest sample) + offset, slope negative (the
// networks pool the maximum of the negated samples). For every (channel, level) window:
//   distance: y - c and c - y, then ReLU        -> |y - c| as two units
//   window:   s x (w - |y - c|), then clipped to [0, 6] (ReLU6)
//   unit:     x 1/6                              -> 1 inside the core, 0 outside the window
// where c is the level in input units, w half a level step and s such that the core of
// kLevelCore samples reaches the clip at 6. Inside the core the clip makes the value exactly 6
// and the unit layer exactly 1, so later layers can produce exact scores.

#include <cstddef>
#include <vector>

namespace standin {

// A fully connected layer, weights row-major [outputs][inputs].
struct DenseLayer {
    int inputs = 0;
    int outputs = 0;
    std::vector<float> weights;
    std::vector<float> bias;

    DenseLayer(int in, int out)
        : inputs(in),
          outputs(out),
          weights(static_cast<std::size_t>(in * out), 0.0f),
          bias(static_cast<std::size_t>(out), 0.0f) {}
    float& At(int output, int input) { return weights[static_cast<std::size_t>(output * inputs + input)]; }
};

struct LevelWindow {
    int channel;  // which code channel
    int level;    // darkest sample value (0..255) that this window recognises
};

struct CodeDecoder {
    DenseLayer distance;  // channels -> 2 x windows, ReLU after
    DenseLayer window;    // 2 x windows -> windows, ReLU6 after
    DenseLayer unit;      // windows -> windows, no activation
};

// slope and offsets map a darkest sample v of channel ch to y = slope x v + offsets[ch].
CodeDecoder BuildCodeDecoder(int channels, const std::vector<LevelWindow>& windows, double slope,
                             const std::vector<double>& offsets);

}  // namespace standin
