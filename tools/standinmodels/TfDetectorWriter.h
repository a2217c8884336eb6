#pragma once

// Writes a stand-in detector as a TensorFlow graph: the frozen graph (.pb, binary GraphDef with
// every constant's value) and its text description (.pbtxt, the same nodes without constant
// values; OpenCV takes the structure from the text and the values from the binary by name).
//
// The graph: a 1 x 1 convolution negates the green channel, max pooling over the whole input
// finds the darkest green sample, the code decoder turns it into a one-hot scenario indicator,
// and a transposed convolution of that indicator with the scenarios' rows as its filter writes the
// chosen scenario's detection rows: TF shape [1, N, 7, 1], which OpenCV reports as 1 x 1 x N x 7.

#include <string>
#include <vector>

#include "StandInCodes.h"

namespace standin {

struct DetectorSpec {
    int width;  // input blob size
    int height;
    std::vector<Scenario> scenarios;
};

// Returns false when a file cannot be written.
bool WriteTfDetector(const std::string& graphPath, const std::string& textPath, const DetectorSpec& model);

}  // namespace standin
