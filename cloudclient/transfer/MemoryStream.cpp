/*
 * Implements MemoryStream: write grows the buffer through Reserve and appends, read copies from
 * readPosition_, and string zero-terminates in the spare byte that Reserve keeps.
 */
#include "transfer/MemoryStream.h"

#include <cstring>
#include <new>

#include "internal/CYunGrowth.h"

MemoryStream::MemoryStream() = default;

// A null pointer gets length and capacity 0. Capacity equal to length makes the first write or
// string() copy the bytes into an owned buffer.
MemoryStream::MemoryStream(const char* bytes, std::size_t length, bool own)
    : data_(const_cast<char*>(bytes)),
      length_(bytes ? length : 0),
      capacity_(bytes ? length : 0),
      owned_(own) {}

MemoryStream::~MemoryStream() { reset(); }

void MemoryStream::reset() {
    if (owned_) delete[] data_;
    data_ = nullptr;
    length_ = 0;
    capacity_ = 0;
    readPosition_ = 0;
    owned_ = true;
}

bool MemoryStream::Reserve(std::size_t needed) {
    // Strictly less keeps one spare byte: capacity 2048 serves needed 2047 but not 2048. Unowned
    // caller bytes always take the copy path.
    if (owned_ && data_ && needed < capacity_) return true;
    const std::size_t capacity = vornelyun::GrownCapacity(capacity_, needed);
    // A capacity of 0 from GrownCapacity is taken as failure.
    if (capacity == 0) return false;
    char* grown = new (std::nothrow) char[capacity];
    if (!grown) return false;
    if (length_ > 0) std::memcpy(grown, data_, length_);
    if (owned_) delete[] data_;
    data_ = grown;
    capacity_ = capacity;
    owned_ = true;
    return true;
}

std::size_t MemoryStream::read(char* buffer, std::size_t length) {
    if (!buffer || readPosition_ >= length_) return 0;
    // n is the smaller of the request and what remains: with length_ 10, position 7 and length 5,
    // it copies 3.
    const std::size_t n = length < length_ - readPosition_ ? length : length_ - readPosition_;
    std::memcpy(buffer, data_ + readPosition_, n);
    readPosition_ += n;
    return n;
}

YunReadTrait MemoryStream::GetITrait() {
    return [this](char* buffer, std::size_t size, std::size_t count) { return read(buffer, size * count); };
}

std::size_t MemoryStream::write(const char* data, std::size_t length) {
    if (length == 0) return 0;
    // Rejects a length whose sum with length_ would wrap, since that would reserve too little.
    if (!data || length > static_cast<std::size_t>(-1) - length_ || !Reserve(length_ + length)) return 0;
    std::memcpy(data_ + length_, data, length);
    length_ += length;
    return length;
}

YunWriteTrait MemoryStream::GetOTrait() {
    return [this](char* data, std::size_t size, std::size_t count) { return write(data, size * count); };
}

const char* MemoryStream::buffer() const { return data_; }

std::size_t MemoryStream::length() const { return length_; }

const char* MemoryStream::string() {
    // Reserve(length_) makes capacity_ exceed length_, so data_[length_] is in bounds and is never
    // caller memory.
    if (!Reserve(length_)) return nullptr;
    data_[length_] = '\0';
    return data_;
}
