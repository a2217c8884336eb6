#include "UploadSink.h"
#include "HttpStatus.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>

#include "Codec.h"
#include "JsonAnswer.h"
#include "StorageItem.h"

namespace yundrive {

namespace {

/// Uploads from this size on have their blocks written on a thread of their own: for a small
/// file the thread would cost more than it saves.
constexpr int64_t kHelperFromBytes = 8 * 1024 * 1024;

HttpResponse WriteFailure(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return JsonAnswer::Failure(HttpStatus::kInsufficientStorage, "the server's disk is full");
    return JsonAnswer::Failure(HttpStatus::kServerError, "the upload could not be stored");
}

}  // namespace

UploadSink::UploadSink(int fd, std::string incomingPath, int64_t expectedBytes, Commit commit,
                       std::function<void()> release)
    : fd_(fd),
      incomingPath_(std::move(incomingPath)),
      expected_(expectedBytes),
      commit_(std::move(commit)),
      release_(std::move(release)),
      md5_(EVP_MD_CTX_new()),
      writer_(std::make_unique<BlockWriter>(fd, expectedBytes >= kHelperFromBytes)) {
    if (!md5_ || EVP_DigestInit_ex(md5_, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(md5_);
        md5_ = nullptr;
    }
}

UploadSink::~UploadSink() {
    writer_.reset();
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(incomingPath_.c_str());
    EVP_MD_CTX_free(md5_);
    if (release_) release_();
}

std::optional<HttpResponse> UploadSink::Write(const char* data, size_t size) {
    if (!md5_) return JsonAnswer::Failure(HttpStatus::kServerError, "MD5 is not available");
    if (static_cast<int64_t>(size) > expected_ - received_) {
        return JsonAnswer::Failure(HttpStatus::kBadRequest, "the body is longer than declared");
    }
    if (!writer_) return JsonAnswer::Failure(HttpStatus::kBadRequest, "the body is longer than declared");
    writer_->Begin(data, size);
    EVP_DigestUpdate(md5_, data, size);
    const int error = writer_->End();
    if (error != 0) return WriteFailure(error);
    received_ += static_cast<int64_t>(size);
    return std::nullopt;
}

HttpResponse UploadSink::Finish() {
    if (!md5_) return JsonAnswer::Failure(HttpStatus::kServerError, "MD5 is not available");
    if (received_ != expected_)
        return JsonAnswer::Failure(HttpStatus::kBadRequest, "the body is shorter than declared");
    writer_.reset();
    // Durable before it gets an item's name: a crash after the commit must not find it empty.
    if (::fsync(fd_) != 0) return WriteFailure(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return WriteFailure(errno);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(md5_, digest, &length);
    const std::string md5 = Codec::ToHex(std::string(reinterpret_cast<const char*>(digest), length));
    try {
        HttpResponse response = commit_(incomingPath_, md5);
        committed_ = true;
        return response;
    } catch (const StorageError& error) {
        return JsonAnswer::Failure(error.Status(), error.what());
    }
}

}  // namespace yundrive
