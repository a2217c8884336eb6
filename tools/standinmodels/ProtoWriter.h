#pragma once

// A minimal writer of the protocol-buffer wire format: enough to write Caffe weights and
// TensorFlow graphs without a protobuf library. Fields are appended in call order.

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

class ProtoWriter {
public:
    void Varint(int field, std::uint64_t value);
    void Float(int field, float value);
    // Strings, raw bytes and embedded messages share the length-delimited wire type.
    void Bytes(int field, const std::string& bytes);
    void Message(int field, const ProtoWriter& message) { Bytes(field, message.data_); }
    void PackedFloats(int field, const std::vector<float>& values);
    void PackedVarints(int field, const std::vector<std::int64_t>& values);

    const std::string& Data() const { return data_; }

private:
    void Tag(int field, int wireType);
    static void AppendVarint(std::string& out, std::uint64_t value);

    std::string data_;
};

// Little-endian bytes of float32 / int32 values, the layout of TensorFlow's tensor_content.
std::string FloatBytes(const std::vector<float>& values);
std::string Int32Bytes(const std::vector<std::int32_t>& values);

}  // namespace standin
