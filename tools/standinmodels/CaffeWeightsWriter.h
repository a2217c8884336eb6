#pragma once

// Writes Caffe weights (.caffemodel): a binary NetParameter holding only each weighted layer's
// name, type and blobs, which is how OpenCV matches them to the layers of the text description.

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct CaffeBlob {
    std::vector<std::int64_t> shape;
    std::vector<float> data;
};

struct CaffeWeightedLayer {
    std::string name;
    std::string type;
    std::vector<CaffeBlob> blobs;
};

// Returns false when the file cannot be written.
bool WriteCaffeWeights(const std::string& path, const std::string& netName,
                       const std::vector<CaffeWeightedLayer>& layers);

}  // namespace standin
