// Writes the tree of stand-in networks and the OCR data link below a program folder:
//
//   standin_models OUTPUT_DIR [ENG_TRAINEDDATA]
//
// OUTPUT_DIR is the folder of the programs that load the recognition library (the build's bin
// folder, or an install's). Every model of the recognition context is written at its relative
// path in its format; ENG_TRAINEDDATA, when given, is linked as the OCR language data. A
// deployment replaces these files with its trained networks at the same paths.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "CaffeClassifierWriter.h"
#include "StandInCodes.h"
#include "TfDetectorWriter.h"

namespace fs = std::filesystem;

namespace {

bool MakeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) std::cerr << "standin_models: cannot create " << folder << ": " << error.message() << "\n";
    return !error;
}

bool Classifier(const fs::path& root, const std::string& folder, const std::string& weights,
                const standin::ClassifierSpec& model) {
    const fs::path dir = root / folder;
    if (!MakeFolder(dir)) return false;
    return standin::WriteCaffeClassifier((dir / "mobilenet_v2_deploy.prototxt").string(),
                                         (dir / weights).string(), model);
}

bool Detector(const fs::path& root, const std::string& folder, const std::string& graph,
              const std::string& text, const standin::DetectorSpec& model) {
    const fs::path dir = root / folder;
    if (!MakeFolder(dir)) return false;
    return standin::WriteTfDetector((dir / graph).string(), (dir / text).string(), model);
}

template <typename Array>
std::vector<standin::Scenario> Scenarios(const Array& scenarios) {
    return std::vector<standin::Scenario>(scenarios.begin(), scenarios.end());
}

bool LinkOcrData(const fs::path& root, const fs::path& target) {
    const fs::path dir = root / "PluginsConfig/OCRPlugin/tessdata";
    if (!MakeFolder(dir)) return false;
    const fs::path link = dir / "eng.traineddata";
    std::error_code error;
    fs::remove(link, error);
    fs::create_symlink(target, link, error);
    if (error) std::cerr << "standin_models: cannot link " << link << ": " << error.message() << "\n";
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: standin_models OUTPUT_DIR [ENG_TRAINEDDATA]\n";
        return 2;
    }
    const fs::path root = argv[1];
    constexpr float kFloatScale = 0.017f;  // the classifiers' value scale, single precision
    bool ok = true;
    ok &= Classifier(root, "PluginsConfig/AdvancedPlugin/CaffeModel",
                     "mobilenet_v2_96_pageNum_iter_20000.caffemodel",
                     {96, 96, 0.00392157, {200.096, 200.096, 200.096}, standin::kPageNumberClasses});
    ok &= Classifier(
        root, "PluginsConfig/AdvancedPlugin/CaffeType", "MobileNet_V2_Classify_iter_20000.caffemodel",
        {224, 224, kFloatScale, {232.56367497, 233.57957314, 234.59433003}, standin::kImageTypeClasses});
    ok &= Classifier(root, "system/MobieNetRotate", "Caffe_MobileNet_V2_Rotate.caffemodel",
                     {512, 512, kFloatScale, {241.9, 241.564, 241.591}, standin::kRotationClasses});
    ok &=
        Detector(root, "PluginsConfig/AdvancedPlugin/SSD", "frozen_inference_graph.pb",
                 "ssd_mobilenet_v2_coco_2018_03_29.pbtxt", {600, 820, Scenarios(standin::stamp::kScenarios)});
    ok &= Detector(root, "system/SSDMainBody", "frozen_inference_graph.pb", "ssd.pbtxt",
                   {600, 600, Scenarios(standin::mainbody::kScenarios)});
    ok &= Detector(root, "system/SSDHandWritten", "frozen_inference_graph_HandWritten.pb", "graph.pbtxt",
                   {600, 600, Scenarios(standin::handwriting::kScenarios)});
    if (argc == 3) ok &= LinkOcrData(root, argv[2]);
    if (!ok) std::cerr << "standin_models: writing below " << root << " failed\n";
    return ok ? 0 : 1;
}
