/*
 * Wraps a C FILE opened through the platform helper as an upload body source. Reads go straight to
 * fread, while size and seek bounds come from CYunFileSize. The file closes with the object.
 */
#include "transfer/IFileStream.h"

#include "internal/CYunFileSize.h"
#include "platform/FileOpen.h"
#include "platform/TextCodec.h"

IFileStream::IFileStream(const std::wstring& path, const std::wstring& mode)
    : file_(platform::OpenFile(path, platform::WideToAnsi(mode).c_str())),
      name_(platform::AnsiToWide(platform::WideToAnsi(path))) {}

IFileStream::~IFileStream() {
    if (file_) std::fclose(file_);
}

std::size_t IFileStream::read(char* buffer, std::size_t length) {
    if (!file_ || !buffer || length == 0) return 0;
    return std::fread(buffer, 1, length, file_);
}

YunReadTrait IFileStream::GetITrait() {
    // The trait captures this, so it must not run after the stream is destroyed; size times count
    // is read as a byte count.
    return [this](char* buffer, std::size_t size, std::size_t count) { return read(buffer, size * count); };
}

std::int32_t IFileStream::Size() { return vornelyun::CYunFileSize::Of(file_); }

const wchar_t* IFileStream::Name() const { return name_.c_str(); }

bool IFileStream::Seek(std::int64_t position) {
    // A position equal to the length is accepted and leaves the stream at end of file.
    if (!file_ || position < 0 || position > vornelyun::CYunFileSize::LengthOf(file_)) return false;
    return fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
}
