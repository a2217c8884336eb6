/*
 * Receives an upload body into an incoming file and hands the finished file to a commit callback.
 * Large bodies go through an UploadPipeline when one can be started. Otherwise, or for small
 * bodies, each piece goes to a BlockWriter while it is hashed here. Finish checks the length,
 * collects the MD5, makes the file durable with fsync and only then commits. The destructor
 * removes the incoming file unless the commit succeeded, and it always runs the release callback.
 */
#include "UploadSink.h"
#include "HttpStatus.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>

#include "JsonAnswer.h"
#include "StorageItem.h"

namespace yundrive {

namespace {

HttpResponse WriteFailure(int error) {
    // Disk-full and quota errors become 507; every other write error becomes 500.
    if (error == ENOSPC || error == EDQUOT)
        return JsonAnswer::Failure(HttpStatus::kInsufficientStorage, "the server's disk is full");
    return JsonAnswer::Failure(HttpStatus::kServerError, "the upload could not be stored");
}

HttpResponse NoMd5() { return JsonAnswer::Failure(HttpStatus::kServerError, "MD5 is not available"); }

}  // namespace

UploadSink::UploadSink(int fd, std::string incomingPath, int64_t expectedBytes, Commit commit,
                       std::function<void()> release, UploadPipeline::Shape shape)
    : fd_(fd),
      incomingPath_(std::move(incomingPath)),
      expected_(expectedBytes),
      commit_(std::move(commit)),
      release_(std::move(release)) {
    const bool large = expectedBytes >= kConcurrentFromBytes;
    if (large) pipeline_ = UploadPipeline::Start(fd, shape);
    // Falls back to a plain BlockWriter when the pipeline limit is reached or a pipeline cannot
    // start. Its second argument is true only for large uploads.
    if (!pipeline_) writer_ = std::make_unique<BlockWriter>(fd, large);
}

UploadSink::~UploadSink() {
    // The pipeline goes first: its threads are joined before the file descriptor they write to is
    // closed.
    pipeline_.reset();
    writer_.reset();
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(incomingPath_.c_str());
    if (release_) release_();
}

std::optional<HttpResponse> UploadSink::CheckLength(size_t size) const {
    // Example: expected 10, received 8, size 3 refuses. A body that arrives after EndWriting, when
    // both writers are gone, is refused the same way.
    if (static_cast<int64_t>(size) > expected_ - received_ || (!pipeline_ && !writer_))
        return JsonAnswer::Failure(HttpStatus::kBadRequest, "the body is longer than declared");
    return std::nullopt;
}

std::optional<HttpResponse> UploadSink::Write(const char* data, size_t size) {
    if (!md5_.Usable()) return NoMd5();
    if (auto refusal = CheckLength(size)) return refusal;
    if (pipeline_) {
        // Pieces that were not read into a block of the pipeline (a chunked body) are copied into
        // one: they go through the same stages, in order.
        while (size > 0) {
            char* block = WaitForBlock();
            // A 5 MiB piece with 2 MiB blocks is copied as 2, 2 and 1 MiB.
            const size_t piece = std::min(size, pipeline_->BlockBytes());
            std::copy(data, data + piece, block);
            if (auto refusal = BlockFilled(piece)) return refusal;
            data += piece;
            size -= piece;
        }
        return std::nullopt;
    }
    writer_->Begin(data, size);
    // Hashing overlaps the write that Begin started; End then waits for it.
    const bool hashed = md5_.Add(data, size);
    const int error = writer_->End();
    if (error != 0) return WriteFailure(error);
    if (!hashed) return NoMd5();
    received_ += static_cast<int64_t>(size);
    return std::nullopt;
}

char* UploadSink::WaitForBlock() {
    // The promise is shared, so it lives on in the callback, which the pipeline may run on its own
    // thread after this call returns.
    auto free = std::make_shared<std::promise<void>>();
    if (char* block = pipeline_->NextBlock([free] { free->set_value(); })) return block;
    free->get_future().wait();
    return pipeline_->NextBlock(nullptr);  // only this thread takes blocks: one is free now
}

size_t UploadSink::LentBlockBytes() const { return pipeline_ ? pipeline_->BlockBytes() : 0; }

char* UploadSink::NextBlock(std::function<void()> whenFree) {
    return pipeline_ ? pipeline_->NextBlock(std::move(whenFree)) : nullptr;
}

std::optional<HttpResponse> UploadSink::BlockFilled(size_t size) {
    if (auto refusal = CheckLength(size)) return refusal;
    if (!pipeline_) return JsonAnswer::Failure(HttpStatus::kServerError, "no block was lent");
    // A failed write is reported at the next block, before more data is handed on.
    if (const int error = pipeline_->Failure()) return WriteFailure(error);
    pipeline_->Filled(size);
    received_ += static_cast<int64_t>(size);
    return std::nullopt;
}

int UploadSink::EndWriting(std::string& md5) {
    if (pipeline_) {
        const int error = pipeline_->Finish(md5);
        pipeline_.reset();  // its blocks and threads go before the fsync
        return error;
    }
    // Each Write already waited for its own write through End, so only the digest remains.
    writer_.reset();
    md5 = md5_.Hex();
    return 0;
}

HttpResponse UploadSink::Finish() {
    if (!md5_.Usable()) return NoMd5();
    if (received_ != expected_)
        return JsonAnswer::Failure(HttpStatus::kBadRequest, "the body is shorter than declared");
    std::string md5;
    if (const int error = EndWriting(md5)) return WriteFailure(error);
    if (md5.empty()) return NoMd5();
    // Durable before it gets an item's name: a crash after the commit must not find it empty.
    if (::fsync(fd_) != 0) return WriteFailure(errno);
    const int closed = ::close(fd_);
    // Marks the descriptor as closed, so the destructor does not close it again.
    fd_ = -1;
    if (closed != 0) return WriteFailure(errno);
    try {
        HttpResponse response = commit_(incomingPath_, md5);
        // Set only once commit_ returns normally. After a StorageError the destructor still
        // unlinks the incoming file.
        committed_ = true;
        return response;
    } catch (const StorageError& error) {
        return JsonAnswer::Failure(error.Status(), error.what());
    }
}

}  // namespace yundrive
