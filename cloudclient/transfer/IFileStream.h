#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "transfer/YunStream.h"

// A file read as the body of an upload.
//
// Notes:
//  1. Opened by name and mode ("rb", ...) with the platform's buffered files; closed by the
//     destructor.
//  2. A file that failed to open reads 0 bytes and has size 0.
class VORNELYUN_API IFileStream : public InputYunStream {
public:
    IFileStream(const std::wstring& path, const std::wstring& mode);
    ~IFileStream() override;
    IFileStream(const IFileStream&) = delete;
    IFileStream& operator=(const IFileStream&) = delete;

    std::size_t read(char* buffer, std::size_t length) override;
    YunReadTrait GetITrait() override;

    // The file's length in bytes (the position is kept); 0 for a file that did not open, -1
    // for a file of 2 GiB or more, whose size the drive's 32-bit size fields cannot carry.
    std::int32_t Size();
    // The path the file was opened with; valid while the stream lives.
    const wchar_t* Name() const;
    // Moves the read position to `position` bytes from the start; false when the file did not
    // open or the position is outside it.
    bool Seek(std::int64_t position);
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::wstring name_;
};
