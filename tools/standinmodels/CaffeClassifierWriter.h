#pragma once

// Writes a stand-in classifier in Caffe's format: the network description (.prototxt, text) and
// its weights (.caffemodel, binary NetParameter holding only each weighted layer's name and
// blobs, which is how OpenCV matches them to the description).
//
// The network: a 1 x 1 convolution negates the blue and green channels, global max pooling
// finds the darkest blue and green sample, the code decoder turns them into one-hot class and
// score levels, a pairing layer (ReLU of class + level - 1) selects the one (class, level) pair,
// and the last layer writes that level's score into that class. No softmax: the scores are
// exact, so tests can hit a threshold exactly.

#include <string>

namespace standin {

struct ClassifierSpec {
    int width;  // input blob size
    int height;
    double scale;    // blob value scale
    double mean[3];  // per-channel mean subtracted before scaling
    int classes;     // number of output classes
};

// Returns false when a file cannot be written.
bool WriteCaffeClassifier(const std::string& prototxtPath, const std::string& weightsPath,
                          const ClassifierSpec& model);

}  // namespace standin
