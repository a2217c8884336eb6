/*
 * Streams one upload through two worker threads, one computing the MD5 and one writing to the
 * file, while the caller fills a ring of reusable blocks. The caller takes a block with NextBlock
 * and hands it on with Filled. Each stage thread in Run processes blocks in order and advances its
 * own done counter. A slot comes back for filling only once both stages have passed it. All
 * counters, the failure code and the waiting callback are shared under one mutex, and a
 * process-wide counter caps how many pipelines run at once.
 */
#include "UploadPipeline.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>

namespace yundrive {

namespace {

std::atomic<int> pipelinesRunning{0};

// compare_exchange_weak reloads `running` when it fails, so the limit is checked again before each
// retry.
bool TakeRunningSlot() {
    int running = pipelinesRunning.load();
    while (running < UploadPipeline::kMaxRunning) {
        if (pipelinesRunning.compare_exchange_weak(running, running + 1)) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<UploadPipeline> UploadPipeline::Start(int fd, Shape shape) {
    // The slot is taken before construction. From here on the destructor gives it back, including
    // when Start returns nullptr later.
    if (shape.blockBytes == 0 || shape.blocks < 2 || !TakeRunningSlot()) return nullptr;
    std::unique_ptr<UploadPipeline> pipeline;
    try {
        pipeline.reset(new UploadPipeline(fd, shape));
    } catch (const std::bad_alloc&) {
        --pipelinesRunning;
        return nullptr;
    }
    if (!pipeline->md5_.Usable()) return nullptr;
    try {
        pipeline->threads_[kHash] = std::thread([p = pipeline.get()] { p->Run(kHash); });
        pipeline->threads_[kWrite] = std::thread([p = pipeline.get()] { p->Run(kWrite); });
    } catch (const std::system_error&) {
        return nullptr;  // the destructor ends a thread that did start
    }
    return pipeline;
}

UploadPipeline::UploadPipeline(int fd, Shape shape)
    : shape_(shape),
      memory_(shape.blockBytes * static_cast<size_t>(shape.blocks)),
      sizes_(static_cast<size_t>(shape.blocks), 0),
      writer_(fd, false, true) {}

UploadPipeline::~UploadPipeline() {
    Stop();
    --pipelinesRunning;
}

void UploadPipeline::Stop() {
    std::function<void()> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped = std::move(whenFree_);
        whenFree_ = nullptr;
    }
    changed_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

bool UploadPipeline::HasFreeBlock() const {
    // Example with 4 blocks: hash done 3, write done 1, filled 5 gives 5 < 1+4, which is false.
    // Slot 5 % 4 = 1 would be block 1, still being written.
    return filled_ < std::min(done_[kHash], done_[kWrite]) + static_cast<std::uint64_t>(shape_.blocks);
}

char* UploadPipeline::NextBlock(std::function<void()> whenFree) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!HasFreeBlock()) {
        whenFree_ = std::move(whenFree);
        return nullptr;
    }
    // Lets Filled ignore a call that no NextBlock preceded.
    taken_ = true;
    return memory_.Data() + (filled_ % static_cast<std::uint64_t>(shape_.blocks)) * shape_.blockBytes;
}

void UploadPipeline::Filled(size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!taken_) return;
        taken_ = false;
        sizes_[filled_ % static_cast<std::uint64_t>(shape_.blocks)] = std::min(size, shape_.blockBytes);
        ++filled_;
    }
    changed_.notify_all();
}

int UploadPipeline::Failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

int UploadPipeline::Finish(std::string& md5) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_[kHash] == filled_ && done_[kWrite] == filled_; });
    }
    // Stop joins both threads, so failure_ can be read below without the lock.
    Stop();
    // Both threads have ended: what they wrote is seen here.
    if (failure_ != 0) return failure_;
    md5 = md5_.Hex();
    return 0;
}

void UploadPipeline::Run(Stage stage) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || done_[stage] < filled_; });
        if (stopping_) return;
        const size_t slot = static_cast<size_t>(done_[stage] % static_cast<std::uint64_t>(shape_.blocks));
        const size_t size = sizes_[slot];
        // After a failure blocks are still counted as done, so they come back to be filled.
        const bool skip = failure_ != 0;
        // The lock is released during Process so the filler and the other stage can go on
        // meanwhile.
        lock.unlock();
        int error = 0;
        if (!skip) error = Process(stage, memory_.Data() + slot * shape_.blockBytes, size);
        lock.lock();
        if (error != 0 && failure_ == 0) failure_ = error;
        ++done_[stage];
        std::function<void()> whenFree;
        if (whenFree_ && HasFreeBlock()) whenFree = std::move(whenFree_), whenFree_ = nullptr;
        lock.unlock();
        changed_.notify_all();
        // The callback runs outside the lock, so it may call NextBlock without deadlocking.
        if (whenFree) whenFree();
        lock.lock();
    }
}

int UploadPipeline::Process(Stage stage, const char* data, size_t size) {
    if (stage == kHash) return md5_.Add(data, size) ? 0 : EIO;
    writer_.Begin(data, size);
    return writer_.End();
}

}  // namespace yundrive
