/*
 * Manages the owned byte array of a response buffer. Moves hand the array over and leave the
 * source absent. Append grows the array and zero-terminates it, Reset releases it and Bytes copies
 * it out.
 */
#include "internal/CYunBuffer.h"

#include "internal/CYunGrowth.h"

#include <cstring>
#include <new>
#include <utility>

namespace vornelyun {

CYunBuffer::CYunBuffer(CYunBuffer&& other) noexcept
    : data_(std::move(other.data_)), length_(other.length_), capacity_(other.capacity_) {
    // Zeroing the counts keeps the moved-from buffer consistent with its now null array, which
    // makes it absent.
    other.length_ = 0;
    other.capacity_ = 0;
}

CYunBuffer& CYunBuffer::operator=(CYunBuffer&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.length_ = 0;
        other.capacity_ = 0;
    }
    return *this;
}

void CYunBuffer::Append(const char* data, std::size_t length) {
    // length_ + length + 1 must fit: the spare byte holds the terminating zero.
    if (!data_ || length_ + length >= capacity_) {
        const std::size_t newCapacity = GrownCapacity(capacity_, length_ + length);
        // A capacity of 0 from GrownCapacity is reported as an allocation failure.
        if (newCapacity == 0) throw std::bad_alloc();
        std::unique_ptr<char[]> grown(new char[newCapacity]);
        // The old bytes are copied before the move below releases the old array.
        if (length_ > 0) std::memcpy(grown.get(), data_.get(), length_);
        data_ = std::move(grown);
        capacity_ = newCapacity;
    }
    if (length > 0) std::memcpy(data_.get() + length_, data, length);
    length_ += length;
    // The zero is written even when length is 0, so a first Append of nothing makes the buffer
    // present and empty.
    data_[length_] = '\0';
}

void CYunBuffer::Reset() {
    data_.reset();
    length_ = 0;
    capacity_ = 0;
}

std::string CYunBuffer::Bytes() const { return data_ ? std::string(data_.get(), length_) : std::string(); }

}  // namespace vornelyun
