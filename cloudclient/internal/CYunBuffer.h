#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace vornelyun {

// Growable memory buffer that receives a response body.
//
// Notes:
//  1. The buffer is *absent* until the first Append, even an Append of 0 bytes; an exchange
//     whose answer carried no body leaves it absent, which callers tell apart from empty.
//  2. Growth: when the incoming bytes do not fit with a spare byte, the capacity grows by
//     GrownCapacity (CYunGrowth.h): in 2048-byte steps, and at least doubling. So one spare
//     byte always exists after the data, and it holds a zero.
//  3. Append throws std::bad_alloc when memory runs out (the request layer's sink catches it).
class CYunBuffer {
public:
    CYunBuffer() = default;
    CYunBuffer(CYunBuffer&& other) noexcept;
    CYunBuffer& operator=(CYunBuffer&& other) noexcept;
    CYunBuffer(const CYunBuffer&) = delete;
    CYunBuffer& operator=(const CYunBuffer&) = delete;

    // Appends length bytes (data may be null when length is 0).
    void Append(const char* data, std::size_t length);
    // Back to absent, memory released.
    void Reset();

    bool IsAbsent() const { return !data_; }
    const char* Data() const { return data_.get(); }
    std::size_t Length() const { return length_; }
    std::size_t Capacity() const { return capacity_; }
    // The data as a byte string; empty for an absent buffer.
    std::string Bytes() const;

private:
    std::unique_ptr<char[]> data_;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vornelyun
