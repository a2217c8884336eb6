#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BlockWriter.h"
#include "RequestBodySink.h"

struct evp_md_ctx_st;

namespace yundrive {

/// Takes an upload's body into an incoming file while computing its MD5, then hands the complete
/// file to `commit`. Nothing of an upload that does not complete remains: the incoming file is
/// removed when the sink goes without a successful commit, and `release` (giving back the
/// reserved capacity) runs in every case.
class UploadSink : public RequestBodySink {
public:
    /// Records the complete upload (content in the incoming file, its MD5 as lower-case hex) and
    /// answers; throws StorageError when it cannot be recorded.
    using Commit = std::function<HttpResponse(const std::string& incomingPath, const std::string& md5)>;

    /// Owns `fd`, the open incoming file at `incomingPath`; `expectedBytes` is the declared size.
    UploadSink(int fd, std::string incomingPath, int64_t expectedBytes, Commit commit,
               std::function<void()> release);
    ~UploadSink() override;
    UploadSink(const UploadSink&) = delete;
    UploadSink& operator=(const UploadSink&) = delete;

    std::optional<HttpResponse> Write(const char* data, size_t size) override;
    HttpResponse Finish() override;

private:
    int fd_;
    std::string incomingPath_;
    int64_t expected_;
    int64_t received_ = 0;
    Commit commit_;
    std::function<void()> release_;
    evp_md_ctx_st* md5_;
    /// Writes each block while its MD5 is computed; gone once the body is complete.
    std::unique_ptr<BlockWriter> writer_;
    bool committed_ = false;
};

}  // namespace yundrive
