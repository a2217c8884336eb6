#include "TfDetectorWriter.h"

#include <cstdint>

#include "CodeDecoder.h"
#include "ProtoWriter.h"
#include "TfGraphWriter.h"

namespace standin {

namespace {

constexpr int kFloatType = kTfFloat;
constexpr int kInt32Type = kTfInt32;
constexpr int kGreenChannel = 1;  // of the blob, whose red and blue channels are swapped
constexpr int kRowWidth = 7;      // image id, class, score, left, top, right, bottom

using Node = TfNode;

// 1 x 1 convolution weights (HWIO) of a dense layer.
std::vector<float> ConvWeights(const DenseLayer& dense) {
    // Dense weights are [output][input], while a 1 x 1 HWIO kernel is [input][output], so entry
    // (o, i) moves to i x outputs + o. With 2 inputs and 3 outputs, (o 1, i 0) moves from index 2
    // to index 1.
    std::vector<float> hwio(dense.weights.size());
    for (int o = 0; o < dense.outputs; ++o) {
        for (int i = 0; i < dense.inputs; ++i) {
            hwio[static_cast<size_t>(i * dense.outputs + o)] =
                dense.weights[static_cast<size_t>(o * dense.inputs + i)];
        }
    }
    return hwio;
}

Node Conv(const std::string& name, const std::string& input, const std::string& weights) {
    return {name,
            "Conv2D",
            {input, weights},
            {TypeAttr("T", kFloatType), StringAttr("data_format", "NHWC"), StringAttr("padding", "VALID"),
             IntsAttr("strides", {1, 1, 1, 1})},
            0,
            {},
            {}};
}

// Conv2D + BiasAdd + activation ("" for none) of a dense layer; returns the last node's name.
std::string AddDense(std::vector<Node>& nodes, const std::string& name, const std::string& input,
                     const DenseLayer& dense, const std::string& activation, bool withBias) {
    nodes.push_back(FloatConst(name + "/weights", {1, 1, dense.inputs, dense.outputs}, ConvWeights(dense)));
    nodes.push_back(Conv(name, input, name + "/weights"));
    std::string last = name;
    // The unit stage passes false: its bias stays all zero, so leaving out the BiasAdd changes no
    // value.
    if (withBias) {
        nodes.push_back(FloatConst(name + "/bias", {dense.outputs}, dense.bias));
        nodes.push_back({name + "/add",
                         "BiasAdd",
                         {last, name + "/bias"},
                         {TypeAttr("T", kFloatType), StringAttr("data_format", "NHWC")},
                         0,
                         {},
                         {}});
        last = name + "/add";
    }
    if (!activation.empty()) {
        nodes.push_back({name + "/act", activation, {last}, {TypeAttr("T", kFloatType)}, 0, {}, {}});
        last = name + "/act";
    }
    return last;
}

}  // namespace

bool WriteTfDetector(const std::string& graphPath, const std::string& textPath, const DetectorSpec& model) {
    const int scenarios = static_cast<int>(model.scenarios.size());
    std::vector<LevelWindow> windows;
    // One window per scenario on decoder channel 0, at green level 16 x s. Slope -1 and offset 0
    // match the negated green sample, so green 16 gives y = -16, exactly the centre of scenario 1.
    for (int s = 0; s < scenarios; ++s) windows.push_back({0, ScenarioGreen(s)});
    const CodeDecoder decoder = BuildCodeDecoder(1, windows, -1.0, {0.0});

    std::vector<Node> nodes;
    nodes.push_back({"image",
                     "Placeholder",
                     {},
                     {TypeAttr("dtype", kFloatType), ShapeAttr("shape", {1, model.height, model.width, 3})},
                     0,
                     {},
                     {}});
    // Only the blob's green channel gets weight -1, so max pooling of the result yields minus the
    // darkest green sample.
    std::vector<float> pick(3, 0.0f);
    pick[kGreenChannel] = -1.0f;
    nodes.push_back(FloatConst("pick/weights", {1, 1, 3, 1}, pick));
    nodes.push_back(Conv("pick", "image", "pick/weights"));
    // Kernel and stride cover the whole input, so VALID pooling leaves a single 1 x 1 x 1 value.
    nodes.push_back({"darkest",
                     "MaxPool",
                     {"pick"},
                     {TypeAttr("T", kFloatType), StringAttr("data_format", "NHWC"),
                      StringAttr("padding", "VALID"), IntsAttr("ksize", {1, model.height, model.width, 1}),
                      IntsAttr("strides", {1, model.height, model.width, 1})},
                     0,
                     {},
                     {}});
    std::string last = AddDense(nodes, "distance", "darkest", decoder.distance, "Relu", true);
    last = AddDense(nodes, "window", last, decoder.window, "Relu6", true);
    last = AddDense(nodes, "unit", last, decoder.unit, "", false);

    // Filter [N, 7, 1, scenarios]: row i, column j of scenario s.
    std::vector<float> rows(static_cast<size_t>(kRowsPerAnswer * kRowWidth * scenarios), 0.0f);
    // Entry (row i, column j, scenario s) sits at (i x 7 + j) x scenarios + s, the HWIO order of a
    // [4, 7, 1, scenarios] filter. With 4 scenarios, the score of row 1 in scenario 3 lands at (7
    // + 2) x 4 + 3 = 39.
    for (int s = 0; s < scenarios; ++s) {
        for (int i = 0; i < kRowsPerAnswer; ++i) {
            const Row& row = model.scenarios[static_cast<size_t>(s)][static_cast<size_t>(i)];
            const float values[kRowWidth] = {0.0f,    row.classId, row.score, row.left,
                                             row.top, row.right,   row.bottom};
            for (int j = 0; j < kRowWidth; ++j) {
                rows[static_cast<size_t>((i * kRowWidth + j) * scenarios + s)] = values[j];
            }
        }
    }
    // input_sizes of the transposed convolution: the output is 1 x 4 x 7 x 1.
    nodes.push_back(Node{"rows/shape",
                         "Const",
                         {},
                         {TypeAttr("dtype", kInt32Type)},
                         kInt32Type,
                         {4},
                         Int32Bytes({1, kRowsPerAnswer, kRowWidth, 1})});
    nodes.push_back(FloatConst("rows/weights", {kRowsPerAnswer, kRowWidth, 1, scenarios}, rows));
    // From a 1 x 1 one-hot input with stride 1 and VALID padding, output (i, j) is the sum over s
    // of indicator s times filter (i, j, 0, s). That is the chosen scenario's value, or 0
    // everywhere when no window fires.
    nodes.push_back({"detections",
                     "Conv2DBackpropInput",
                     {"rows/shape", "rows/weights", last},
                     {TypeAttr("T", kFloatType), StringAttr("data_format", "NHWC"),
                      StringAttr("padding", "VALID"), IntsAttr("strides", {1, 1, 1, 1})},
                     0,
                     {},
                     {}});

    return WriteTfGraph(graphPath, textPath, nodes);
}

}  // namespace standin
