#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BlockWriter.h"
#include "Md5Hasher.h"
#include "RequestBodySink.h"
#include "UploadPipeline.h"

namespace yundrive {

/// Takes an upload's body into an incoming file while computing its MD5, then hands the complete
/// file to `commit`. Nothing of an upload that does not complete remains: the incoming file is
/// removed when the sink goes without a successful commit, and `release` (giving back the
/// reserved capacity) runs in every case.
///
/// A large upload is read into the blocks of an UploadPipeline (receiving, hashing and writing
/// at once) while the process has one to spare; other uploads come through Write, each piece
/// hashed while a BlockWriter writes it.
class UploadSink : public RequestBodySink {
public:
    /// Records the complete upload (content in the incoming file, its MD5 as lower-case hex) and
    /// answers; throws StorageError when it cannot be recorded.
    using Commit = std::function<HttpResponse(const std::string& incomingPath, const std::string& md5)>;

    /// Uploads from this size on are worth the threads of a pipeline or of a BlockWriter.
    static constexpr int64_t kConcurrentFromBytes = 8 * 1024 * 1024;

    /// Owns `fd`, the open incoming file at `incomingPath`; `expectedBytes` is the declared size.
    /// `shape` gives the blocks of a pipeline, should the upload get one.
    UploadSink(int fd, std::string incomingPath, int64_t expectedBytes, Commit commit,
               std::function<void()> release, UploadPipeline::Shape shape = UploadPipeline::kDefaultShape);
    ~UploadSink() override;
    UploadSink(const UploadSink&) = delete;
    UploadSink& operator=(const UploadSink&) = delete;

    std::optional<HttpResponse> Write(const char* data, size_t size) override;
    HttpResponse Finish() override;
    size_t LentBlockBytes() const override;
    char* NextBlock(std::function<void()> whenFree) override;
    std::optional<HttpResponse> BlockFilled(size_t size) override;

private:
    /// A refusal when `size` more bytes would run past the declared length.
    std::optional<HttpResponse> CheckLength(size_t size) const;
    /// The next block of the pipeline, waiting for one to be free.
    char* WaitForBlock();
    /// Ends the writing: 0 or the errno of the first failure; `md5` gets the digest.
    int EndWriting(std::string& md5);

    int fd_;
    std::string incomingPath_;
    int64_t expected_;
    int64_t received_ = 0;
    Commit commit_;
    std::function<void()> release_;
    /// Either a pipeline, or the hasher and writer of the pieces given to Write; gone once the
    /// body is complete.
    std::unique_ptr<UploadPipeline> pipeline_;
    Md5Hasher md5_;
    std::unique_ptr<BlockWriter> writer_;
    bool committed_ = false;
};

}  // namespace yundrive
