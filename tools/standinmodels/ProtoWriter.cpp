/*
 * Appends protocol-buffer fields to data_ in call order. Each field is a varint tag of field
 * number and wire type, followed by a varint, four little-endian bytes, or a varint length and raw
 * bytes. Packed lists and nested messages reuse the length-delimited path, so a nested message is
 * finished in its own writer first.
 */
#include "ProtoWriter.h"

#include <cstring>

namespace standin {

namespace {

constexpr int kWireVarint = 0;
constexpr int kWireLengthDelimited = 2;
constexpr int kWireFixed32 = 5;

template <typename T>
void AppendLittleEndian(std::string& out, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // Every platform this builds on is little-endian, the byte order of the wire format.
    out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

}  // namespace

void ProtoWriter::AppendVarint(std::string& out, std::uint64_t value) {
    // Seven bits per byte, lowest first, with the high bit set on all but the last byte: 300
    // becomes 0xAC 0x02.
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void ProtoWriter::Tag(int field, int wireType) {
    // Field 100 with wire type 2 gives 802, written as 0xA2 0x06.
    AppendVarint(data_, (static_cast<std::uint64_t>(field) << 3) | static_cast<std::uint64_t>(wireType));
}

void ProtoWriter::Varint(int field, std::uint64_t value) {
    Tag(field, kWireVarint);
    AppendVarint(data_, value);
}

void ProtoWriter::Float(int field, float value) {
    Tag(field, kWireFixed32);
    AppendLittleEndian(data_, value);
}

void ProtoWriter::Bytes(int field, const std::string& bytes) {
    Tag(field, kWireLengthDelimited);
    AppendVarint(data_, bytes.size());
    data_ += bytes;
}

void ProtoWriter::PackedFloats(int field, const std::vector<float>& values) {
    Bytes(field, FloatBytes(values));
}

void ProtoWriter::PackedVarints(int field, const std::vector<std::int64_t>& values) {
    std::string packed;
    for (std::int64_t value : values) AppendVarint(packed, static_cast<std::uint64_t>(value));
    Bytes(field, packed);
}

// Four bytes per value with no tag or length; PackedFloats wraps them in one length-delimited
// field.
std::string FloatBytes(const std::vector<float>& values) {
    std::string out;
    for (float value : values) AppendLittleEndian(out, value);
    return out;
}

std::string Int32Bytes(const std::vector<std::int32_t>& values) {
    std::string out;
    for (std::int32_t value : values) AppendLittleEndian(out, value);
    return out;
}

}  // namespace standin
