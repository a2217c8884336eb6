#pragma once

// The images an algorithm accepts, stated once per algorithm and checked at the start of its
// Excute. The check only classifies: what an algorithm does with an image outside its contract
// (refuse it, or pass it on to the image library, which handles or refuses it) stays the
// algorithm's documented behaviour.

#include <opencv2/core.hpp>

namespace algorithm {

// Bit sets of accepted sample depths (bit CV_8U, CV_16U, ...) and channel counts (bit n for n
// channels, n < 32).
struct InputContract {
    unsigned depths = 0;
    unsigned channels = 0;
};

constexpr unsigned DepthBit(int depth) { return 1u << depth; }
constexpr unsigned ChannelBit(int channels) { return 1u << channels; }

// Page images of the library: 8-bit grey (or binary 0/255) and 8-bit BGR.
constexpr InputContract kGreyOrBgrPage{DepthBit(CV_8U), ChannelBit(1) | ChannelBit(3)};
// The same plus 8-bit BGRA.
constexpr InputContract kGreyBgrOrBgraPage{DepthBit(CV_8U), ChannelBit(1) | ChannelBit(3) | ChannelBit(4)};
// 8-bit one-channel images only (grey or binary).
constexpr InputContract kGreyPage{DepthBit(CV_8U), ChannelBit(1)};

enum class InputFit {
    Empty,          // no pixel data (see IsEmptyImage): every algorithm answers its neutral result
    Accepted,       // inside the contract
    OtherChannels,  // a channel count outside the contract
    OtherDepth,     // an accepted channel count with a depth outside the contract
};

// Classifies image against contract: empty first, then the channel count, then the depth.
InputFit CheckInput(const cv::Mat& image, const InputContract& contract);

}  // namespace algorithm
