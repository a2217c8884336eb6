/*
 * Classifies an image against a contract's bit sets in a fixed order: emptiness, then channel
 * count, then depth.
 */
#include "internal/InputCheck.h"

#include "internal/ImageChecks.h"

namespace algorithm {

namespace {

constexpr int kBitsPerSet = 32;

// A bit outside [0, 32) counts as absent, so the shift never reaches the width of unsigned.
bool HasBit(unsigned set, int bit) { return bit >= 0 && bit < kBitsPerSet && (set & (1u << bit)) != 0; }

}  // namespace

InputFit CheckInput(const cv::Mat& image, const InputContract& contract) {
    if (IsEmptyImage(image)) return InputFit::Empty;
    if (!HasBit(contract.channels, image.channels())) return InputFit::OtherChannels;
    if (!HasBit(contract.depths, image.depth())) return InputFit::OtherDepth;
    return InputFit::Accepted;
}

}  // namespace algorithm
