#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <mutex>
#include <string>

#include "frame/AlgorithmExport.h"

// One neural network of the recognition context and the lock that serialises every inference on
// it. A holder starts empty; a loader fills it once, before the holder is handed to any
// recogniser, and it is never emptied again.
class ALGORITHM_API NetHolder {
public:
    NetHolder() = default;
    NetHolder(const NetHolder&) = delete;
    NetHolder& operator=(const NetHolder&) = delete;

    // Reads a network from its two files: a Caffe description (.prototxt) and weights
    // (.caffemodel), or a TensorFlow graph (.pb) and its text description (.pbtxt); the reader is
    // chosen from the file names. A missing or unreadable file leaves the holder empty; no error
    // leaves this function. Returns whether the holder now holds a network.
    bool Load(const std::string& weightsPath, const std::string& descriptionPath);

    // True while no network is held.
    bool IsEmpty() const;

    // Runs the network on a 4-dimensional float blob (1 x 3 x height x width) under the lock and
    // returns a private copy of the default output. An empty network or an error of the
    // inference gives an empty matrix; the lock is released in every case.
    cv::Mat Forward(const cv::Mat& blob);

private:
    mutable std::mutex lock_;
    cv::dnn::Net net_;
};
