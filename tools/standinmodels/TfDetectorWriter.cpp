#include "TfDetectorWriter.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "CodeDecoder.h"
#include "ProtoWriter.h"

namespace standin {

namespace {

// Field numbers of TensorFlow's GraphDef, NodeDef, AttrValue, TensorProto and TensorShapeProto.
constexpr int kGraphNode = 1;
constexpr int kNodeName = 1;
constexpr int kNodeOp = 2;
constexpr int kNodeInput = 3;
constexpr int kNodeAttr = 5;
constexpr int kMapKey = 1;
constexpr int kMapValue = 2;
constexpr int kAttrList = 1;
constexpr int kAttrString = 2;
constexpr int kAttrType = 6;
constexpr int kAttrShape = 7;
constexpr int kAttrTensor = 8;
constexpr int kListInt = 3;
constexpr int kTensorType = 1;
constexpr int kTensorShape = 2;
constexpr int kTensorContent = 4;
constexpr int kShapeDim = 2;
constexpr int kDimSize = 1;

constexpr int kFloatType = 1;     // DT_FLOAT
constexpr int kInt32Type = 3;     // DT_INT32
constexpr int kGreenChannel = 1;  // of the blob, whose red and blue channels are swapped
constexpr int kRowWidth = 7;      // image id, class, score, left, top, right, bottom

struct Attr {
    enum Kind { kType, kString, kInts, kShape } kind;
    std::string key;
    int type = 0;
    std::string text;
    std::vector<std::int64_t> ints;
};

struct Node {
    std::string name;
    std::string op;
    std::vector<std::string> inputs;
    std::vector<Attr> attrs;
    // Const nodes only: value written into the binary graph.
    int constType = 0;
    std::vector<std::int64_t> constShape;
    std::string constBytes;
};

Attr TypeAttr(const std::string& key, int type) { return {Attr::kType, key, type, {}, {}}; }
Attr StringAttr(const std::string& key, const std::string& text) { return {Attr::kString, key, 0, text, {}}; }
Attr IntsAttr(const std::string& key, std::vector<std::int64_t> ints) {
    return {Attr::kInts, key, 0, {}, std::move(ints)};
}
Attr ShapeAttr(const std::string& key, std::vector<std::int64_t> dims) {
    return {Attr::kShape, key, 0, {}, std::move(dims)};
}

ProtoWriter ShapeProto(const std::vector<std::int64_t>& dims) {
    ProtoWriter shape;
    for (std::int64_t size : dims) {
        ProtoWriter dim;
        dim.Varint(kDimSize, static_cast<std::uint64_t>(size));
        shape.Message(kShapeDim, dim);
    }
    return shape;
}

ProtoWriter AttrEntry(const std::string& key, const ProtoWriter& value) {
    ProtoWriter entry;
    entry.Bytes(kMapKey, key);
    entry.Message(kMapValue, value);
    return entry;
}

ProtoWriter NodeProto(const Node& node) {
    ProtoWriter out;
    out.Bytes(kNodeName, node.name);
    out.Bytes(kNodeOp, node.op);
    for (const std::string& input : node.inputs) out.Bytes(kNodeInput, input);
    for (const Attr& attr : node.attrs) {
        ProtoWriter value;
        switch (attr.kind) {
            case Attr::kType:
                value.Varint(kAttrType, static_cast<std::uint64_t>(attr.type));
                break;
            case Attr::kString:
                value.Bytes(kAttrString, attr.text);
                break;
            case Attr::kInts: {
                ProtoWriter list;
                list.PackedVarints(kListInt, attr.ints);
                value.Message(kAttrList, list);
                break;
            }
            case Attr::kShape:
                value.Message(kAttrShape, ShapeProto(attr.ints));
                break;
        }
        out.Message(kNodeAttr, AttrEntry(attr.key, value));
    }
    if (node.op == "Const") {
        ProtoWriter tensor;
        tensor.Varint(kTensorType, static_cast<std::uint64_t>(node.constType));
        tensor.Message(kTensorShape, ShapeProto(node.constShape));
        tensor.Bytes(kTensorContent, node.constBytes);
        ProtoWriter value;
        value.Message(kAttrTensor, tensor);
        out.Message(kNodeAttr, AttrEntry("value", value));
    }
    return out;
}

std::string TypeName(int type) { return type == kInt32Type ? "DT_INT32" : "DT_FLOAT"; }

// Text form of a node; constants appear without their value.
std::string NodeText(const Node& node) {
    std::ostringstream text;
    text << "node {\n  name: \"" << node.name << "\"\n  op: \"" << node.op << "\"\n";
    for (const std::string& input : node.inputs) text << "  input: \"" << input << "\"\n";
    for (const Attr& attr : node.attrs) {
        text << "  attr {\n    key: \"" << attr.key << "\"\n    value {\n      ";
        switch (attr.kind) {
            case Attr::kType:
                text << "type: " << TypeName(attr.type);
                break;
            case Attr::kString:
                text << "s: \"" << attr.text << "\"";
                break;
            case Attr::kInts:
                text << "list {";
                for (std::int64_t i : attr.ints) text << " i: " << i;
                text << " }";
                break;
            case Attr::kShape:
                text << "shape {";
                for (std::int64_t d : attr.ints) text << " dim { size: " << d << " }";
                text << " }";
                break;
        }
        text << "\n    }\n  }\n";
    }
    text << "}\n";
    return text.str();
}

Node FloatConst(const std::string& name, std::vector<std::int64_t> shape, const std::vector<float>& values) {
    Node node{
        name, "Const", {}, {TypeAttr("dtype", kFloatType)}, kFloatType, std::move(shape), FloatBytes(values)};
    return node;
}

// 1 x 1 convolution weights (HWIO) of a dense layer.
std::vector<float> ConvWeights(const DenseLayer& dense) {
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
    std::vector<float> pick(3, 0.0f);
    pick[kGreenChannel] = -1.0f;
    nodes.push_back(FloatConst("pick/weights", {1, 1, 3, 1}, pick));
    nodes.push_back(Conv("pick", "image", "pick/weights"));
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
    nodes.push_back(Node{"rows/shape",
                         "Const",
                         {},
                         {TypeAttr("dtype", kInt32Type)},
                         kInt32Type,
                         {4},
                         Int32Bytes({1, kRowsPerAnswer, kRowWidth, 1})});
    nodes.push_back(FloatConst("rows/weights", {kRowsPerAnswer, kRowWidth, 1, scenarios}, rows));
    nodes.push_back({"detections",
                     "Conv2DBackpropInput",
                     {"rows/shape", "rows/weights", last},
                     {TypeAttr("T", kFloatType), StringAttr("data_format", "NHWC"),
                      StringAttr("padding", "VALID"), IntsAttr("strides", {1, 1, 1, 1})},
                     0,
                     {},
                     {}});

    ProtoWriter graph;
    std::string text;
    for (const Node& node : nodes) {
        graph.Message(kGraphNode, NodeProto(node));
        text += NodeText(node);
    }
    std::ofstream binary(graphPath, std::ios::binary | std::ios::trunc);
    binary << graph.Data();
    std::ofstream description(textPath, std::ios::binary | std::ios::trunc);
    description << text;
    return static_cast<bool>(binary) && static_cast<bool>(description);
}

}  // namespace standin
