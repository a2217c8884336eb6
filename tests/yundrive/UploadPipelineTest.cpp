// The stages of a large upload run at once on blocks that are reused: these tests drive them with
// small blocks so that every block comes round many times, and with a pipe as the file where the
// writer has to be held up on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HttpStatus.h"
#include "JsonAnswer.h"
#include "Md5Hex.h"
#include "TempFolder.h"
#include "UploadPipeline.h"
#include "UploadSink.h"

namespace yundrive {
namespace {

using test::Md5Hex;

/// A byte of the stream that differs with its position, so that a block written or hashed out of
/// order, twice or not at all changes the file and the digest.
char StreamByte(size_t position) { return static_cast<char>((position * 2654435761u) >> 11); }

/// The next block of `pipeline`, waiting for one to be free when it has none.
char* TakeBlock(UploadPipeline& pipeline) {
    auto free = std::make_shared<std::promise<void>>();
    if (char* block = pipeline.NextBlock([free] { free->set_value(); })) return block;
    free->get_future().wait();
    return pipeline.NextBlock(nullptr);
}

/// Feeds `pipeline` the stream bytes from `start` in pieces of `sizes` (repeated) until `total`
/// bytes, appending them to `sent`.
void Feed(UploadPipeline& pipeline, size_t start, size_t total, const std::vector<size_t>& sizes,
          std::string& sent) {
    size_t position = start;
    for (size_t piece = 0; position < start + total; ++piece) {
        char* block = TakeBlock(pipeline);
        ASSERT_NE(block, nullptr);
        const size_t size = std::min(sizes[piece % sizes.size()], start + total - position);
        for (size_t i = 0; i < size; ++i) block[i] = StreamByte(position + i);
        sent.append(block, size);
        pipeline.Filled(size);
        position += size;
    }
}

int OpenForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

TEST(UploadPipelineTest, TheFileAndTheDigestHoldEveryByteInOrder) {
    struct Case {
        const char* name;
        UploadPipeline::Shape shape;
        std::vector<size_t> pieces;  // sizes of the fills, repeated
        size_t total;
    } cases[] = {
        {"two blocks, filled whole", {4096, 2}, {4096}, 4096 * 300},
        {"three blocks, a short last one", {4096, 3}, {4096}, 4096 * 300 + 1000},
        {"uneven fills", {4096, 3}, {4096, 1, 4000, 2048, 4095}, 700000},
        {"larger blocks", {64 * 1024, 4}, {64 * 1024, 10 * 1024}, 9 * 1024 * 1024 + 7},
        {"one byte", {4096, 2}, {4096}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string path = folder / "upload.part";
        const int fd = OpenForWriting(path);
        ASSERT_GE(fd, 0);
        std::string sent;
        {
            auto pipeline = UploadPipeline::Start(fd, c.shape);
            ASSERT_NE(pipeline, nullptr);
            EXPECT_EQ(pipeline->BlockBytes(), c.shape.blockBytes);
            Feed(*pipeline, 0, c.total, c.pieces, sent);
            std::string md5;
            EXPECT_EQ(pipeline->Finish(md5), 0);
            EXPECT_EQ(md5, Md5Hex(sent));
            EXPECT_EQ(pipeline->Failure(), 0);
        }
        ::close(fd);
        EXPECT_EQ(sent.size(), c.total);
        EXPECT_TRUE(test::ReadFileBytes(path) == sent);
    }
    // Nothing filled: the file stays empty and the digest is that of no bytes.
    test::TempFolder folder;
    const int fd = OpenForWriting(folder / "empty.part");
    ASSERT_GE(fd, 0);
    auto pipeline = UploadPipeline::Start(fd, {4096, 2});
    ASSERT_NE(pipeline, nullptr);
    std::string md5;
    EXPECT_EQ(pipeline->Finish(md5), 0);
    EXPECT_EQ(md5, "d41d8cd98f00b204e9800998ecf8427e");
    ::close(fd);
}

// A writer held up by its file keeps its block: the reader must get no block in use, wait, and
// be called back once the writer moves on.
TEST(UploadPipelineTest, AReaderAheadOfTheWriterWaitsAndIsCalledBack) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    constexpr size_t kBlockBytes = 4096;
    ASSERT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kBlockBytes)), static_cast<int>(kBlockBytes));
    auto pipeline = UploadPipeline::Start(ends[1], {kBlockBytes, 2});
    ASSERT_NE(pipeline, nullptr);
    // Block 0 fits in the pipe, block 1 holds the writer up; block 0's place takes block 2.
    std::string sent;
    Feed(*pipeline, 0, 3 * kBlockBytes, {kBlockBytes}, sent);
    auto free = std::make_shared<std::promise<void>>();
    EXPECT_EQ(pipeline->NextBlock([free] { free->set_value(); }), nullptr);
    auto calledBack = free->get_future();
    EXPECT_NE(calledBack.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    const size_t total = 40 * kBlockBytes;
    std::string drained;
    std::thread drain([&] {
        char buffer[kBlockBytes];
        while (drained.size() < total) {
            const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
            if (n <= 0) break;
            drained.append(buffer, static_cast<size_t>(n));
        }
    });
    calledBack.wait();
    Feed(*pipeline, 3 * kBlockBytes, total - 3 * kBlockBytes, {kBlockBytes}, sent);
    std::string md5;
    EXPECT_EQ(pipeline->Finish(md5), 0);
    drain.join();
    EXPECT_TRUE(drained == sent);
    EXPECT_EQ(md5, Md5Hex(sent));
    ::close(ends[0]);
    ::close(ends[1]);
}

// After a failed write the blocks still come back (a connection waiting for one would hang
// otherwise), nothing more is written, and the cause is what Finish reports.
TEST(UploadPipelineTest, AFailedWriteIsReportedWithItsCauseAndTheBlocksStillComeBack) {
    test::TempFolder folder;
    const std::string readOnly = folder / "read-only.bin";
    test::WriteFileBytes(readOnly, "x");
    struct Case {
        const char* name;
        std::string path;
        int flags;
        int error;
    } cases[] = {
        {"a file opened for reading", readOnly, O_RDONLY, EBADF},
        {"a full disk", "/dev/full", O_WRONLY, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::open(c.path.c_str(), c.flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto pipeline = UploadPipeline::Start(fd, {4096, 2});
        ASSERT_NE(pipeline, nullptr);
        std::string sent;
        Feed(*pipeline, 0, 4096 * 50, {4096}, sent);
        std::string md5 = "unchanged";
        EXPECT_EQ(pipeline->Finish(md5), c.error);
        EXPECT_EQ(pipeline->Failure(), c.error);
        EXPECT_EQ(md5, "unchanged");
        ::close(fd);
    }
    EXPECT_EQ(test::ReadFileBytes(readOnly), "x");
}

TEST(UploadPipelineTest, AProcessRunsAtMostItsShareOfPipelinesAtOnce) {
    test::TempFolder folder;
    const int fd = OpenForWriting(folder / "shared.part");
    ASSERT_GE(fd, 0);
    std::vector<std::unique_ptr<UploadPipeline>> running;
    for (int i = 0; i < UploadPipeline::kMaxRunning; ++i) {
        running.push_back(UploadPipeline::Start(fd, {4096, 2}));
        ASSERT_NE(running.back(), nullptr) << i;
    }
    EXPECT_EQ(UploadPipeline::Start(fd, {4096, 2}), nullptr);
    running.pop_back();
    EXPECT_NE(UploadPipeline::Start(fd, {4096, 2}), nullptr);
    // A shape without room for a block being filled beside one in use is refused.
    running.clear();
    EXPECT_EQ(UploadPipeline::Start(fd, {4096, 1}), nullptr);
    EXPECT_EQ(UploadPipeline::Start(fd, {0, 4}), nullptr);
    ::close(fd);
}

/// How a body reaches an UploadSink.
enum class Route { kWrite, kLentBlocks };

/// Sends `body` into `sink` in pieces of at most `piece` bytes: through Write, or read into the
/// blocks the sink lends, as a connection does. The sink's refusal, if any.
std::optional<HttpResponse> Send(UploadSink& sink, Route route, const std::string& body, size_t piece) {
    size_t sent = 0;
    while (sent < body.size()) {
        if (route == Route::kWrite) {
            const size_t size = std::min(piece, body.size() - sent);
            if (auto refusal = sink.Write(body.data() + sent, size)) return refusal;
            sent += size;
            continue;
        }
        auto free = std::make_shared<std::promise<void>>();
        char* block = sink.NextBlock([free] { free->set_value(); });
        if (!block) {
            free->get_future().wait();
            block = sink.NextBlock(nullptr);
        }
        EXPECT_NE(block, nullptr);
        if (!block) return std::nullopt;
        const size_t size = std::min(sink.LentBlockBytes(), body.size() - sent);
        std::copy(body.data() + sent, body.data() + sent + size, block);
        if (auto refusal = sink.BlockFilled(size)) return refusal;
        sent += size;
    }
    return std::nullopt;
}

struct SinkCase {
    const char* name;
    size_t bytes;
    Route route;
    bool lends;  // whether the sink is expected to lend blocks (it runs a pipeline)
};

const SinkCase kSinkCases[] = {
    {"small, written in place", 100000, Route::kWrite, false},
    {"large, read into lent blocks", UploadSink::kConcurrentFromBytes + 5000, Route::kLentBlocks, true},
    {"large, given piece by piece to a pipeline", UploadSink::kConcurrentFromBytes + 5000, Route::kWrite,
     true},
};

/// A sink of `bytes` into `fd` at `path` whose pipeline, should it get one, has small blocks.
std::unique_ptr<UploadSink> SmallBlockSink(int fd, const std::string& path, size_t bytes,
                                           UploadSink::Commit commit, std::function<void()> release) {
    return std::make_unique<UploadSink>(fd, path, static_cast<int64_t>(bytes), std::move(commit),
                                        std::move(release), UploadPipeline::Shape{4096, 3});
}

/// A commit that notes that it ran.
UploadSink::Commit Recording(bool& committed) {
    return [&committed](const std::string&, const std::string&) {
        committed = true;
        return JsonAnswer::Success("stored");
    };
}

/// A fresh incoming file, open for writing, for one case.
struct Incoming {
    test::TempFolder folder;
    std::string path = folder / "incoming.part";
    int fd = OpenForWriting(path);
};

std::string Body(size_t bytes) {
    std::string body(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) body[i] = StreamByte(i);
    return body;
}

TEST(UploadSinkTest, EveryRouteStoresTheBodyWithItsMd5) {
    for (const auto& c : kSinkCases) {
        SCOPED_TRACE(c.name);
        Incoming incoming;
        ASSERT_GE(incoming.fd, 0);
        const std::string body = Body(c.bytes);
        std::string stored, md5;
        int releases = 0;
        {
            auto sink = SmallBlockSink(
                incoming.fd, incoming.path, body.size(),
                [&](const std::string& file, const std::string& digest) {
                    stored = test::ReadFileBytes(file);
                    md5 = digest;
                    return JsonAnswer::Success("stored");
                },
                [&] { ++releases; });
            EXPECT_EQ(sink->LentBlockBytes() > 0, c.lends);
            EXPECT_EQ(Send(*sink, c.route, body, 3000), std::nullopt);
            EXPECT_EQ(sink->Finish().status, 200);
        }
        EXPECT_EQ(md5, Md5Hex(body));
        EXPECT_TRUE(stored == body);
        EXPECT_EQ(releases, 1);
        EXPECT_TRUE(std::filesystem::exists(incoming.path));  // committed: the commit took the file over
    }
}

// A connection that breaks off drops the sink half-way: no file and no reservation may remain.
TEST(UploadSinkTest, AnUploadDroppedHalfWayLeavesNothing) {
    for (const auto& c : kSinkCases) {
        SCOPED_TRACE(c.name);
        Incoming incoming;
        ASSERT_GE(incoming.fd, 0);
        const std::string body = Body(c.bytes);
        int releases = 0;
        bool committed = false;
        {
            auto sink = SmallBlockSink(incoming.fd, incoming.path, body.size(), Recording(committed),
                                       [&] { ++releases; });
            EXPECT_EQ(Send(*sink, c.route, body.substr(0, body.size() / 2), 3000), std::nullopt);
            // A body that stops short is refused when it is declared complete.
            EXPECT_EQ(sink->Finish().status, HttpStatus::kBadRequest);
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(releases, 1);
        EXPECT_FALSE(std::filesystem::exists(incoming.path));
    }
}

// The disk's refusal reaches the uploader with its cause: a full disk is 507, any other 500.
TEST(UploadSinkTest, AFailedWriteIsAnsweredWithItsCause) {
    for (const auto& c : kSinkCases) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (full ? ", disk full" : ", file not writable"));
            test::TempFolder folder;
            const std::string path = folder / "incoming.part";
            test::WriteFileBytes(path, "");
            const int fd =
                full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            bool committed = false;
            std::optional<HttpResponse> refusal;
            {
                auto sink = SmallBlockSink(fd, path, c.bytes, Recording(committed), [] {});
                refusal = Send(*sink, c.route, Body(c.bytes), 3000);
                // A refusal may come while the body arrives or, for the last blocks, at its end.
                if (!refusal) refusal = sink->Finish();
            }
            EXPECT_EQ(refusal->status, full ? HttpStatus::kInsufficientStorage : HttpStatus::kServerError);
            EXPECT_FALSE(committed);
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

}  // namespace
}  // namespace yundrive
