/*
 * value_type holds a read-only descriptor for a regular file and the size taken when it was
 * opened. Beast's serializer builds a writer over it. Each get call reads the next piece with
 * pread at a running offset into one reused buffer. Bytes are only ever counted against that size,
 * so growth after Open is never sent.
 */
#include "FileResponseBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/system/error_code.hpp>
#include <cerrno>

namespace yundrive {

FileResponseBody::value_type::~value_type() {
    if (fd_ >= 0) ::close(fd_);
}

// The moved-from object is left with fd -1, so its destructor closes nothing.
FileResponseBody::value_type::value_type(value_type&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

FileResponseBody::value_type& FileResponseBody::value_type::operator=(value_type&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool FileResponseBody::value_type::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // Directories and other non-regular files are refused, so size_ is always a file's byte
    // length.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Any earlier descriptor is replaced only after the new file has opened and passed the check.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

boost::optional<std::pair<FileResponseBody::writer::const_buffers_type, bool>> FileResponseBody::writer::get(
    boost::beast::error_code& ec) {
    ec = {};
    if (left_ == 0) return boost::none;
    // The buffer is allocated on the first call and is no larger than the file: 10 KiB for a 10
    // KiB file, kPieceBytes for a 2 MiB file.
    if (piece_.empty()) piece_.resize(static_cast<size_t>(std::min<std::uint64_t>(left_, kPieceBytes)));
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(left_, piece_.size()));
    ssize_t got = 0;
    do {
        got = ::pread(body_.Descriptor(), piece_.data(), want, static_cast<off_t>(offset_));
    } while (got < 0 && errno == EINTR);
    // A return of 0 means the file ended before left_ reached zero, and it is reported as
    // io_error.
    if (got <= 0) {
        ec = boost::system::errc::make_error_code(got < 0 ? static_cast<boost::system::errc::errc_t>(errno)
                                                          : boost::system::errc::io_error);
        return boost::none;
    }
    offset_ += static_cast<std::uint64_t>(got);
    left_ -= static_cast<std::uint64_t>(got);
    // The buffer points into piece_, which the next get overwrites. The flag tells Beast that more
    // pieces follow while bytes remain.
    return std::make_pair(const_buffers_type(piece_.data(), static_cast<size_t>(got)), left_ > 0);
}

}  // namespace yundrive
