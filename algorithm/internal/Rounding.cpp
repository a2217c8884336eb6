/*
 * Both precisions round through std::lround, halves away from zero, and narrow the result to int.
 */
#include "internal/Rounding.h"

#include <cmath>

namespace algorithm {

int RoundHalfAwayFromZero(float value) { return static_cast<int>(std::lround(value)); }

int RoundHalfAwayFromZero(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace algorithm
