/*
 * Turns a list of TfNode into two files: a binary GraphDef and a text description of the same
 * nodes. WriteTfGraph visits the nodes in order. NodeProto encodes each one into the binary,
 * building its attributes through AttrValue and ShapeProto, and NodeText prints it. Constant
 * values reach the binary as raw tensor bytes. They reach the text only for nodes marked
 * valueInText, which are left out of the binary. The attribute factories fill the TfAttr member
 * each kind reads: ints for integer, shape and boolean kinds, floats for float kinds.
 */
#include "TfGraphWriter.h"

#include <cstring>
#include <fstream>
#include <sstream>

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
constexpr int kAttrInt = 3;
constexpr int kAttrFloat = 4;
constexpr int kAttrBool = 5;
constexpr int kAttrType = 6;
constexpr int kAttrShape = 7;
constexpr int kAttrTensor = 8;
constexpr int kListInt = 3;
constexpr int kListFloat = 4;
constexpr int kTensorType = 1;
constexpr int kTensorShape = 2;
constexpr int kTensorContent = 4;
constexpr int kTensorFloatValues = 5;
constexpr int kShapeDim = 2;
constexpr int kDimSize = 1;

// Each dimension becomes its own nested message holding one size, so [1, 4] yields two dim
// entries.
ProtoWriter ShapeProto(const std::vector<std::int64_t>& dims) {
    ProtoWriter shape;
    for (std::int64_t size : dims) {
        ProtoWriter dim;
        dim.Varint(kDimSize, static_cast<std::uint64_t>(size));
        shape.Message(kShapeDim, dim);
    }
    return shape;
}

// Map fields are written as repeated entry messages of key and value; this builds one entry of the
// node's attr map.
ProtoWriter AttrEntry(const std::string& key, const ProtoWriter& value) {
    ProtoWriter entry;
    entry.Bytes(kMapKey, key);
    entry.Message(kMapValue, value);
    return entry;
}

ProtoWriter AttrValue(const TfAttr& attr) {
    ProtoWriter value;
    switch (attr.kind) {
        case TfAttr::kType:
            value.Varint(kAttrType, static_cast<std::uint64_t>(attr.type));
            break;
        case TfAttr::kString:
            value.Bytes(kAttrString, attr.text);
            break;
        case TfAttr::kInts: {
            ProtoWriter list;
            list.PackedVarints(kListInt, attr.ints);
            value.Message(kAttrList, list);
            break;
        }
        case TfAttr::kShape:
            value.Message(kAttrShape, ShapeProto(attr.ints));
            break;
        case TfAttr::kInt:
            // at(0) throws std::out_of_range on an empty list; IntAttr, FloatAttr and BoolAttr
            // always store one element.
            value.Varint(kAttrInt, static_cast<std::uint64_t>(attr.ints.at(0)));
            break;
        case TfAttr::kFloat:
            value.Float(kAttrFloat, attr.floats.at(0));
            break;
        case TfAttr::kBool:
            // BoolAttr already stores 0 or 1; any nonzero value is written as 1.
            value.Varint(kAttrBool, attr.ints.at(0) != 0 ? 1 : 0);
            break;
        case TfAttr::kFloats: {
            ProtoWriter list;
            list.PackedFloats(kListFloat, attr.floats);
            value.Message(kAttrList, list);
            break;
        }
        // A one-dimensional float tensor whose values are packed float_val, unlike Const nodes,
        // which carry raw content bytes.
        case TfAttr::kFloatTensor: {
            ProtoWriter tensor;
            tensor.Varint(kTensorType, kTfFloat);
            tensor.Message(kTensorShape, ShapeProto({static_cast<std::int64_t>(attr.floats.size())}));
            tensor.PackedFloats(kTensorFloatValues, attr.floats);
            value.Message(kAttrTensor, tensor);
            break;
        }
    }
    return value;
}

ProtoWriter NodeProto(const TfNode& node) {
    ProtoWriter out;
    out.Bytes(kNodeName, node.name);
    out.Bytes(kNodeOp, node.op);
    for (const std::string& input : node.inputs) out.Bytes(kNodeInput, input);
    for (const TfAttr& attr : node.attrs) out.Message(kNodeAttr, AttrEntry(attr.key, AttrValue(attr)));
    // The value attribute follows the listed ones. Its tensor takes constBytes as they stand, so
    // they carry the layout FloatBytes or Int32Bytes produces.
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

// Only int32 gets its own name; every other type code prints as DT_FLOAT.
std::string TypeName(int type) { return type == kTfInt32 ? "DT_INT32" : "DT_FLOAT"; }

// Text form of a node; constants appear without their value.
std::string NodeText(const TfNode& node) {
    std::ostringstream text;
    // Nine significant digits print each float32 so that reading the text back gives the same
    // value.
    text.precision(9);
    text << "node {\n  name: \"" << node.name << "\"\n  op: \"" << node.op << "\"\n";
    for (const std::string& input : node.inputs) text << "  input: \"" << input << "\"\n";
    for (const TfAttr& attr : node.attrs) {
        text << "  attr {\n    key: \"" << attr.key << "\"\n    value {\n      ";
        switch (attr.kind) {
            case TfAttr::kType:
                text << "type: " << TypeName(attr.type);
                break;
            case TfAttr::kString:
                text << "s: \"" << attr.text << "\"";
                break;
            case TfAttr::kInts:
                text << "list {";
                for (std::int64_t i : attr.ints) text << " i: " << i;
                text << " }";
                break;
            case TfAttr::kShape:
                text << "shape {";
                for (std::int64_t d : attr.ints) text << " dim { size: " << d << " }";
                text << " }";
                break;
            case TfAttr::kInt:
                text << "i: " << attr.ints.at(0);
                break;
            case TfAttr::kFloat:
                text << "f: " << attr.floats.at(0);
                break;
            case TfAttr::kBool:
                text << "b: " << (attr.ints.at(0) != 0 ? "true" : "false");
                break;
            case TfAttr::kFloats:
                text << "list {";
                for (float f : attr.floats) text << " f: " << f;
                text << " }";
                break;
            case TfAttr::kFloatTensor:
                // Printed as a one-dimensional tensor sized by the value count, matching what
                // AttrValue writes to the binary.
                text << "tensor { dtype: DT_FLOAT tensor_shape { dim { size: " << attr.floats.size()
                     << " } }";
                for (float f : attr.floats) text << " float_val: " << f;
                text << " }";
                break;
        }
        text << "\n    }\n  }\n";
    }
    // Constants carry values here only when valueInText is set; other constants are named in the
    // text and take their values from the binary.
    if (node.op == "Const" && node.valueInText) {
        text << "  attr {\n    key: \"value\"\n    value {\n      tensor { dtype: "
             << TypeName(node.constType) << " tensor_shape {";
        for (std::int64_t d : node.constShape) text << " dim { size: " << d << " }";
        text << " }";
        // Each value takes four bytes, for int32 and float32 alike; the division drops a trailing
        // partial group.
        const std::size_t count = node.constBytes.size() / 4;
        for (std::size_t i = 0; i < count; ++i) {
            if (node.constType == kTfInt32) {
                std::int32_t v = 0;
                // memcpy copies the four bytes into a typed value instead of reading the byte
                // string through a cast pointer.
                std::memcpy(&v, node.constBytes.data() + 4 * i, 4);
                text << " int_val: " << v;
            } else {
                float v = 0;
                std::memcpy(&v, node.constBytes.data() + 4 * i, 4);
                text << " float_val: " << v;
            }
        }
        text << " }\n    }\n  }\n";
    }
    text << "}\n";
    return text.str();
}

}  // namespace

// The initialisers show the aggregate order kind, key, type, text, ints, floats; each factory
// fills only the members its kind reads.
TfAttr TypeAttr(const std::string& key, int type) { return {TfAttr::kType, key, type, {}, {}, {}}; }
TfAttr StringAttr(const std::string& key, const std::string& text) {
    return {TfAttr::kString, key, 0, text, {}, {}};
}
TfAttr IntsAttr(const std::string& key, std::vector<std::int64_t> ints) {
    return {TfAttr::kInts, key, 0, {}, std::move(ints), {}};
}
TfAttr ShapeAttr(const std::string& key, std::vector<std::int64_t> dims) {
    return {TfAttr::kShape, key, 0, {}, std::move(dims), {}};
}
TfAttr IntAttr(const std::string& key, std::int64_t value) { return {TfAttr::kInt, key, 0, {}, {value}, {}}; }
TfAttr FloatAttr(const std::string& key, float value) { return {TfAttr::kFloat, key, 0, {}, {}, {value}}; }
// Booleans are stored as a single 0 or 1 in ints, which AttrValue and NodeText compare against 0.
TfAttr BoolAttr(const std::string& key, bool value) {
    return {TfAttr::kBool, key, 0, {}, {value ? 1 : 0}, {}};
}
TfAttr FloatsAttr(const std::string& key, std::vector<float> values) {
    return {TfAttr::kFloats, key, 0, {}, {}, std::move(values)};
}

TfAttr FloatTensorAttr(const std::string& key, std::vector<float> values) {
    return {TfAttr::kFloatTensor, key, 0, {}, {}, std::move(values)};
}

TfNode FloatConst(const std::string& name, std::vector<std::int64_t> shape,
                  const std::vector<float>& values) {
    // A float Const whose dtype attribute and tensor type are both float, with values turned into
    // little-endian bytes by FloatBytes.
    return {name, "Const", {}, {TypeAttr("dtype", kTfFloat)}, kTfFloat, std::move(shape), FloatBytes(values)};
}

bool WriteTfGraph(const std::string& graphPath, const std::string& textPath,
                  const std::vector<TfNode>& nodes) {
    ProtoWriter graph;
    std::string text;
    for (const TfNode& node : nodes) {
        // Nodes with valueInText go only into the text file; every other node goes into both
        // files.
        if (!node.valueInText) graph.Message(kGraphNode, NodeProto(node));
        text += NodeText(node);
    }
    // Both files are opened and written even if the first one fails; trunc replaces earlier
    // contents.
    std::ofstream binary(graphPath, std::ios::binary | std::ios::trunc);
    binary << graph.Data();
    std::ofstream description(textPath, std::ios::binary | std::ios::trunc);
    description << text;
    // False when either stream failed to open or write.
    return static_cast<bool>(binary) && static_cast<bool>(description);
}

}  // namespace standin
