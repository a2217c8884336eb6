/*
 * Implements the download file: the constructor opens the path and installs a 1 MiB stdio buffer,
 * write hands bytes to fwrite, Size flushes before measuring, and Close reports whether the
 * buffered tail reached the file.
 */
#include "transfer/OFileStream.h"

#include "internal/CYunFileSize.h"
#include "platform/FileOpen.h"
#include "platform/TextCodec.h"

namespace {

// Bytes gathered before one write to the file.
constexpr std::size_t kWriteBufferBytes = 1024 * 1024;

}  // namespace

OFileStream::OFileStream(const std::wstring& path, const std::wstring& mode)
    : file_(platform::OpenFile(path, platform::WideToAnsi(mode).c_str())),
      name_(platform::AnsiToWide(platform::WideToAnsi(path))) {
    if (!file_) return;
    // setvbuf must precede any I/O on the file, so it follows the open directly.
    buffer_.reset(new char[kWriteBufferBytes]);
    // Without its own buffer the file keeps the platform's (a failed setvbuf changes nothing).
    if (std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBufferBytes) != 0) buffer_.reset();
}

OFileStream::~OFileStream() {
    if (file_) std::fclose(file_);
}

bool OFileStream::Close() {
    if (!file_) return false;
    // Flushing and checking ferror first catches a failed write of buffered bytes. Clearing file_
    // stops the destructor from closing the file again.
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
}

std::size_t OFileStream::write(const char* data, std::size_t length) {
    if (!file_ || !data || length == 0) return 0;
    return std::fwrite(data, 1, length, file_);
}

YunWriteTrait OFileStream::GetOTrait() {
    return [this](char* data, std::size_t size, std::size_t count) { return write(data, size * count); };
}

std::int32_t OFileStream::Size() {
    // The flush moves buffered bytes into the file so that they count in the size.
    if (file_) std::fflush(file_);
    return vornelyun::CYunFileSize::Of(file_);
}

const wchar_t* OFileStream::Name() const { return name_.c_str(); }
