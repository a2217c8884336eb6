#pragma once

// Writes a TensorFlow graph in the two files OpenCV reads: the frozen graph (.pb, binary GraphDef
// with every constant's value) and its text description (.pbtxt, the same nodes without constant
// values; OpenCV takes the structure from the text and the values from the binary by name).

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

constexpr int kTfFloat = 1;  // DT_FLOAT
constexpr int kTfInt32 = 3;  // DT_INT32

struct TfAttr {
    enum Kind { kType, kString, kInts, kShape, kInt, kFloat, kBool, kFloats, kFloatTensor } kind;
    std::string key;
    int type = 0;
    std::string text;
    std::vector<std::int64_t> ints;  // kInts, kShape; kInt and kBool use ints[0]
    std::vector<float> floats;       // kFloats, kFloatTensor; kFloat uses floats[0]
};

struct TfNode {
    std::string name;
    std::string op;
    std::vector<std::string> inputs;
    std::vector<TfAttr> attrs;
    // Const nodes only: value written into the binary graph.
    int constType = 0;
    std::vector<std::int64_t> constShape;
    std::string constBytes;
    // The value is written into the text description instead of the binary graph, as OpenCV's
    // own nodes (PriorBox, DetectionOutput) expect their small int32 operands such as a concat axis.
    bool valueInText = false;
};

TfAttr TypeAttr(const std::string& key, int type);
TfAttr StringAttr(const std::string& key, const std::string& text);
TfAttr IntsAttr(const std::string& key, std::vector<std::int64_t> ints);
TfAttr ShapeAttr(const std::string& key, std::vector<std::int64_t> dims);
TfAttr IntAttr(const std::string& key, std::int64_t value);
TfAttr FloatAttr(const std::string& key, float value);
TfAttr BoolAttr(const std::string& key, bool value);
TfAttr FloatsAttr(const std::string& key, std::vector<float> values);
// A one-dimensional float tensor given by its values (how OpenCV's own nodes take float lists).
TfAttr FloatTensorAttr(const std::string& key, std::vector<float> values);

TfNode FloatConst(const std::string& name, std::vector<std::int64_t> shape, const std::vector<float>& values);

// Returns false when a file cannot be written.
bool WriteTfGraph(const std::string& graphPath, const std::string& textPath,
                  const std::vector<TfNode>& nodes);

}  // namespace standin
