#pragma once
#include <cstddef>
#include <functional>

#include "session/VornelYunExport.h"

// The streams that transfers read from and write to.
//
// A stream hands the HTTP client a data source (GetITrait) or sink (GetOTrait): a function
// (buffer, size, count) -> bytes moved, with size * count the room or the data offered. A
// source returns 0 at its end; a sink that takes fewer bytes than offered stops the transfer.

using YunReadTrait = std::function<std::size_t(char* buffer, std::size_t size, std::size_t count)>;
using YunWriteTrait = std::function<std::size_t(char* data, std::size_t size, std::size_t count)>;

class VORNELYUN_API YunStream {
public:
    virtual ~YunStream();
};

class VORNELYUN_API InputYunStream : public virtual YunStream {
public:
    ~InputYunStream() override;
    // Copies up to `length` bytes from the current position into `buffer` and advances;
    // returns the bytes copied (0 at the end).
    virtual std::size_t read(char* buffer, std::size_t length) = 0;
    // The data source for the HTTP client; valid while the stream lives.
    virtual YunReadTrait GetITrait() = 0;
};

class VORNELYUN_API OutputYunStream : public virtual YunStream {
public:
    ~OutputYunStream() override;
    // Appends `length` bytes from `data`; returns the bytes written.
    virtual std::size_t write(const char* data, std::size_t length) = 0;
    // The data sink for the HTTP client; valid while the stream lives.
    virtual YunWriteTrait GetOTrait() = 0;
};

class VORNELYUN_API IO_YunStream : public InputYunStream, public OutputYunStream {
public:
    ~IO_YunStream() override;
};
