#pragma once

// Where the recognition context finds its networks and the OCR language data: folders below the
// running program's directory (the host executable, not this library), '/' as separator.

#include <string>

class NetHolder;

namespace algorithm {

// The files of one network: its folder below the program directory and the two file names.
struct ModelFiles {
    const char* directory;    // relative, with trailing '/'
    const char* weights;      // .caffemodel or .pb
    const char* description;  // .prototxt or .pbtxt
};

constexpr ModelFiles kPageNumberModel{"PluginsConfig/AdvancedPlugin/CaffeModel/",
                                      "mobilenet_v2_96_pageNum_iter_20000.caffemodel",
                                      "mobilenet_v2_deploy.prototxt"};
constexpr ModelFiles kStampModel{"PluginsConfig/AdvancedPlugin/SSD/", "frozen_inference_graph.pb",
                                 "ssd_mobilenet_v2_coco_2018_03_29.pbtxt"};
constexpr ModelFiles kImageTypeModel{"PluginsConfig/AdvancedPlugin/CaffeType/",
                                     "MobileNet_V2_Classify_iter_20000.caffemodel",
                                     "mobilenet_v2_deploy.prototxt"};
constexpr ModelFiles kMainBodyModel{"system/SSDMainBody/", "frozen_inference_graph.pb", "ssd.pbtxt"};
constexpr ModelFiles kHandwritingModel{"system/SSDHandWritten/", "frozen_inference_graph_HandWritten.pb",
                                       "graph.pbtxt"};
constexpr ModelFiles kRotationModel{"system/MobieNetRotate/", "Caffe_MobileNet_V2_Rotate.caffemodel",
                                    "mobilenet_v2_deploy.prototxt"};

// Folder that directly holds eng.traineddata.
constexpr const char* kOcrDataDirectory = "PluginsConfig/OCRPlugin/tessdata/";

// Program directory (with trailing '/') + relative path; empty when the program directory
// cannot be read.
std::string BelowProgramDirectory(const std::string& relative);

// Loads the network of one model-table row into the holder. Never throws; a missing or
// unreadable file leaves the holder empty. Returns whether the holder holds a network.
bool LoadModel(NetHolder& holder, const ModelFiles& files);

}  // namespace algorithm
