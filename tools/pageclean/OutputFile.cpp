#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pageclean {
namespace {

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned long> counter{0};
    const std::string name = "." + target.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

bool WriteAll(int fd, const char* data, size_t size, std::string& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes, std::string& error) {
    std::error_code fsError;
    if (!target.parent_path().empty()) {
        std::filesystem::create_directories(target.parent_path(), fsError);
        if (fsError) {
            error = "cannot create folder " + target.parent_path().string() + ": " + fsError.message();
            return false;
        }
    }
    const std::filesystem::path temporary = TemporaryNameFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    std::string writeError;
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), writeError);
    if (ok && ::fsync(fd) != 0) {
        writeError = std::strerror(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        writeError = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        writeError = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::filesystem::remove(temporary, fsError);
        error = "cannot write " + target.string() + ": " + writeError;
    }
    return ok;
}

bool WriteImageAtomically(const std::filesystem::path& target, const cv::Mat& image, std::string& error) {
    std::string extension = target.extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<int> parameters;
    if (extension == ".jpg" || extension == ".jpeg") parameters = {cv::IMWRITE_JPEG_QUALITY, 95};
    std::vector<uchar> encoded;
    try {
        if (!cv::imencode(extension, image, encoded, parameters)) {
            error = "cannot encode " + target.string();
            return false;
        }
    } catch (const cv::Exception& e) {
        error = "cannot encode " + target.string() + ": " + e.what();
        return false;
    }
    return WriteFileAtomically(target, std::string(encoded.begin(), encoded.end()), error);
}

}  // namespace pageclean
