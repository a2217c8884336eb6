// Writes a trained network in the format its recogniser loads, from the description the training
// scripts leave behind:
//
//   network_export DESCRIPTION.json VALUES.bin OUT_WEIGHTS OUT_DESCRIPTION
//
// DESCRIPTION.json names the format and lists the layers (Caffe) or the graph nodes (TensorFlow);
// every weight is a run of little-endian float32 values in VALUES.bin, given by offset and count.
//
//   Caffe:      {"format": "caffe", "name": ..., "prototxt": "<text>",
//                "layers": [{"name", "type", "blobs": [{"shape": [...], "offset", "count"}]}]}
//   TensorFlow: {"format": "tf", "nodes": [{"name", "op", "inputs": [...],
//                "attrs": [{"key", "kind": "type|s|ints|shape|i|f|b|floats|tensor", "value"}],
//                "const": {"dtype": "float|int32", "shape": [...], "offset", "count",
//                "in_text": whether the value goes into the text description}}]}
//
// The Caffe weights go to OUT_WEIGHTS (.caffemodel) and the prototxt to OUT_DESCRIPTION; a graph
// goes to OUT_WEIGHTS (.pb) and OUT_DESCRIPTION (.pbtxt).

#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "CaffeWeightsWriter.h"
#include "ProtoWriter.h"
#include "TfGraphWriter.h"

namespace {

// Holds the whole VALUES.bin in memory so each weight run can be cut out of it by position.
class Values {
public:
    explicit Values(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path);
        // Reads every byte of the file into bytes_; an empty file gives an empty buffer, so any
        // run with a non-zero count is later rejected.
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Returns the run's float values; offset and count are counted in floats, not bytes.
    std::vector<float> Floats(const Json::Value& run) const {
        const auto offset = run["offset"].asUInt64();
        const auto count = run["count"].asUInt64();
        // Rejects a run that does not fit in the file. For example, offset 4 and count 3 need (4 +
        // 3) * 4 = 28 bytes.
        if ((offset + count) * sizeof(float) > bytes_.size())
            throw std::runtime_error("value run past the end");
        std::vector<float> out(count);
        // Copies the bytes unchanged, so the floats are read in the machine's own byte order.
        std::memcpy(out.data(), bytes_.data() + offset * sizeof(float), count * sizeof(float));
        return out;
    }

private:
    std::string bytes_;
};

// Turns a JSON array of numbers into int64 values for shapes and int lists; an empty array gives
// an empty vector.
std::vector<std::int64_t> Ints(const Json::Value& list) {
    std::vector<std::int64_t> out;
    for (const Json::Value& v : list) out.push_back(v.asInt64());
    return out;
}

// Builds each layer from its name, type and blobs, copies the prototxt text unchanged, and writes
// the weights file.
bool ExportCaffe(const Json::Value& net, const Values& values, const std::string& weights,
                 const std::string& prototxt) {
    std::vector<standin::CaffeWeightedLayer> layers;
    for (const Json::Value& layer : net["layers"]) {
        standin::CaffeWeightedLayer out{layer["name"].asString(), layer["type"].asString(), {}};
        // Each blob pairs its shape with its own run from VALUES.bin, in the order the description
        // lists them.
        for (const Json::Value& blob : layer["blobs"])
            out.blobs.push_back({Ints(blob["shape"]), values.Floats(blob)});
        layers.push_back(std::move(out));
    }
    std::ofstream text(prototxt, std::ios::binary | std::ios::trunc);
    text << net["prototxt"].asString();
    // The text stream's state is taken before the weights are written, so the weights file is
    // still written when the text fails; either failure makes the result false.
    const bool wroteText = static_cast<bool>(text);
    return standin::WriteCaffeWeights(weights, net["name"].asString(), layers) && wroteText;
}

// Maps one JSON attribute to the matching TfAttr builder by its kind string.
standin::TfAttr Attr(const Json::Value& attr) {
    const std::string key = attr["key"].asString();
    const std::string kind = attr["kind"].asString();
    const Json::Value& value = attr["value"];
    if (kind == "type")
        return standin::TypeAttr(key, value.asString() == "int32" ? standin::kTfInt32 : standin::kTfFloat);
    if (kind == "s") return standin::StringAttr(key, value.asString());
    if (kind == "ints") return standin::IntsAttr(key, Ints(value));
    if (kind == "shape") return standin::ShapeAttr(key, Ints(value));
    if (kind == "i") return standin::IntAttr(key, value.asInt64());
    if (kind == "f") return standin::FloatAttr(key, value.asFloat());
    if (kind == "b") return standin::BoolAttr(key, value.asBool());
    // Both kinds read the same list of numbers; "tensor" becomes a one-dimensional float tensor
    // instead of a plain float list.
    if (kind == "floats" || kind == "tensor") {
        std::vector<float> floats;
        for (const Json::Value& v : value) floats.push_back(v.asFloat());
        return kind == "floats" ? standin::FloatsAttr(key, floats) : standin::FloatTensorAttr(key, floats);
    }
    // The exception is caught in main, so the run ends with exit status 1.
    throw std::runtime_error("unknown attribute kind " + kind);
}

// Copies each node's name, op, inputs and attributes, turns any "const" member into the node's
// value, then writes the graph and text description in one call.
bool ExportTf(const Json::Value& net, const Values& values, const std::string& graph,
              const std::string& text) {
    std::vector<standin::TfNode> nodes;
    for (const Json::Value& node : net["nodes"]) {
        standin::TfNode out;
        out.name = node["name"].asString();
        out.op = node["op"].asString();
        for (const Json::Value& input : node["inputs"]) out.inputs.push_back(input.asString());
        for (const Json::Value& attr : node["attrs"]) out.attrs.push_back(Attr(attr));
        if (node.isMember("const")) {
            const Json::Value& value = node["const"];
            out.constShape = Ints(value["shape"]);
            // Without "in_text" the value goes into the binary graph.
            out.valueInText = value.get("in_text", false).asBool();
            // Constants are stored as float32 in VALUES.bin whatever their dtype.
            const std::vector<float> floats = values.Floats(value);
            if (value["dtype"].asString() == "int32") {
                std::vector<std::int32_t> ints;
                // The cast drops the fractional part toward zero, so 2.9 becomes 2 and -1.5
                // becomes -1.
                for (float f : floats) ints.push_back(static_cast<std::int32_t>(f));
                out.constType = standin::kTfInt32;
                out.constBytes = standin::Int32Bytes(ints);
                // The dtype attribute comes after the node's listed attributes and matches
                // constType.
                out.attrs.push_back(standin::TypeAttr("dtype", standin::kTfInt32));
            } else {
                out.constType = standin::kTfFloat;
                out.constBytes = standin::FloatBytes(floats);
                out.attrs.push_back(standin::TypeAttr("dtype", standin::kTfFloat));
            }
        }
        nodes.push_back(std::move(out));
    }
    return standin::WriteTfGraph(graph, text, nodes);
}

}  // namespace

// Exits with 2 on wrong usage, 1 on any read, parse, format or write failure, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: network_export DESCRIPTION.json VALUES.bin OUT_WEIGHTS OUT_DESCRIPTION\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        Json::Value net;
        Json::CharReaderBuilder reader;
        std::string errors;
        // When the file cannot be opened, errors stays empty and the message ends after the colon.
        if (!in || !Json::parseFromStream(reader, in, &net, &errors)) {
            std::cerr << "network_export: cannot read " << argv[1] << ": " << errors << "\n";
            return 1;
        }
        const Values values(argv[2]);
        const std::string format = net["format"].asString();
        bool ok = false;
        // An unknown format leaves ok false, so the write-failure message below is printed as
        // well.
        if (format == "caffe")
            ok = ExportCaffe(net, values, argv[3], argv[4]);
        else if (format == "tf")
            ok = ExportTf(net, values, argv[3], argv[4]);
        else
            std::cerr << "network_export: unknown format " << format << "\n";
        if (!ok) std::cerr << "network_export: writing " << argv[3] << " failed\n";
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "network_export: " << error.what() << "\n";
        return 1;
    }
}
