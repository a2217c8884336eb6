#pragma once
#include <cstddef>

#include "transfer/YunStream.h"

// Bytes in memory, read from the front and written at the end.
//
// Notes:
//  1. Writing appends at the end. The buffer grows in steps of 2048 bytes, and at least
//     doubles, so filling it chunk by chunk costs time in proportion to its size; one spare
//     byte always follows the data of a buffer the stream allocated.
//  2. A stream made over caller bytes reads them in place. Its first write copies them into a
//     buffer of its own first (with `own`, the caller's bytes are then released), so the
//     caller's memory is never written or grown.
//  3. Reading copies from the read position onwards and advances it.
//  4. Not copyable: the stream may own its buffer.
class VORNELYUN_API MemoryStream : public IO_YunStream {
public:
    // Empty and owning.
    MemoryStream();
    // Over `length` bytes at `bytes`, read position 0. With `own`, the stream takes the bytes,
    // which must come from new char[], and frees them with delete[].
    MemoryStream(const char* bytes, std::size_t length, bool own);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::size_t read(char* buffer, std::size_t length) override;
    YunReadTrait GetITrait() override;
    // Appends `length` bytes; returns `length`, or 0 when memory runs out (nothing appended).
    std::size_t write(const char* data, std::size_t length) override;
    YunWriteTrait GetOTrait() override;

    // Frees the buffer when owned; then empty, owning, read position 0.
    void reset();
    // The bytes (null while nothing was written to an empty stream).
    const char* buffer() const;
    // The data length in bytes.
    std::size_t length() const;
    // The bytes as a zero-terminated text: the zero follows the data and is not counted in
    // length(). Repeated calls without writes in between return the same pointer. Null when
    // memory runs out.
    const char* string();

private:
    // Makes the buffer the stream's own with room for `needed` bytes and a spare byte.
    bool Reserve(std::size_t needed);

    char* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    std::size_t readPosition_ = 0;
    bool owned_ = true;
};
