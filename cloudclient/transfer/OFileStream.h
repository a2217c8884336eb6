#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "transfer/YunStream.h"

// A file that receives the body of a download.
//
// Notes:
//  1. Opened by name and mode ("wb" truncates, ...) with the platform's buffered files; closed
//     by the destructor.
//  2. A file that failed to open writes 0 bytes (so a download into it stops as a transport
//     failure) and has size 0.
class VORNELYUN_API OFileStream : public OutputYunStream {
public:
    OFileStream(const std::wstring& path, const std::wstring& mode);
    ~OFileStream() override;
    OFileStream(const OFileStream&) = delete;
    OFileStream& operator=(const OFileStream&) = delete;

    std::size_t write(const char* data, std::size_t length) override;
    YunWriteTrait GetOTrait() override;

    // The file's length in bytes so far (the position is kept); 0 for a file that did not
    // open, -1 from 2 GiB on.
    std::int32_t Size();
    // The path the file was opened with; valid while the stream lives.
    const wchar_t* Name() const;
    bool IsOpen() const { return file_ != nullptr; }
    // Writes out what is buffered and closes the file; false when the file did not open or its
    // last bytes could not be written (a full disk). Later writes take nothing.
    bool Close();

private:
    // The file's buffer, larger than the platform's few KiB: a download arrives in pieces of
    // 16 KiB at most, and one system call per piece would cost as much as the transfer itself.
    // Freed after the file is closed.
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
    std::wstring name_;
};
