/*
 * Creates a uniquely named file under /tmp with mkstemp, writes the content and deletes it in the
 * destructor; Read opens the path again on each call, so it sees what the code under test wrote.
 */
#include "ScratchFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchFile::ScratchFile(const std::string& content) {
    char pattern[] = "/tmp/yun_scratch_XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path_ = pattern;
    // Empty content skips write. A short write counts as failure, and the descriptor is closed
    // before throwing.
    const bool written = content.empty() ||
                         ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path_);
}

ScratchFile::~ScratchFile() { ::unlink(path_.c_str()); }

std::string ScratchFile::Read() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
