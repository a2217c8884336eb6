#pragma once

// Rounding of scaled pixel values. Every threshold scaled by a page's size factor goes through
// here so that all algorithms round alike.

namespace algorithm {

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3), computed on the single-precision
// value as given (a product is rounded after it was formed in float).
int RoundHalfAwayFromZero(float value);

// The same for a double-precision value.
int RoundHalfAwayFromZero(double value);

}  // namespace algorithm
