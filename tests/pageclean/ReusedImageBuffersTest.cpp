// Large image buffers are kept and handed to the next image that fits: within the size window,
// up to the limit, never a much larger buffer for a small image, never a caller's own memory.

#include "ReusedImageBuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pageclean {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Small windows, so the tests hold little memory: buffers of 1 to 8 MiB kept, 10 MiB at most.
ReusedImageBuffers MakeBuffers() { return ReusedImageBuffers(1 * kMiB, 8 * kMiB, 10 * kMiB); }

cv::Mat Image(ReusedImageBuffers& buffers, int rows, int cols, int type) {
    cv::Mat image;
    image.allocator = &buffers;
    image.create(rows, cols, type);
    return image;
}

TEST(ReusedImageBuffers, AReleasedBufferServesTheNextImageThatFits) {
    ReusedImageBuffers buffers = MakeBuffers();
    struct Case {
        const char* what;
        int rows, cols, type;  // the second image; the first is 1024 x 2048 bytes (2 MiB)
        bool reused;
    };
    const Case cases[] = {
        {"the same size", 1024, 2048, CV_8UC1, true},
        {"the same bytes in another shape and type", 512, 1024, CV_32SC1, true},
        {"a fifth smaller", 1024, 1640, CV_8UC1, true},
        {"half the size: the buffer would be mostly idle", 1024, 1024, CV_8UC1, false},
        {"larger than the buffer", 1025, 2048, CV_8UC1, false},
        {"below the window: served by the heap", 100, 100, CV_8UC1, false},
    };
    for (const Case& c : cases) {
        buffers.Release();
        const size_t reusesBefore = buffers.Reuses();
        const uchar* first = nullptr;
        {
            cv::Mat image = Image(buffers, 1024, 2048, CV_8UC1);
            image.setTo(7);
            first = image.data;
        }
        EXPECT_EQ(buffers.KeptBytes(), 2 * kMiB) << c.what;
        cv::Mat next = Image(buffers, c.rows, c.cols, c.type);
        EXPECT_EQ(next.data == first, c.reused) << c.what;
        EXPECT_EQ(buffers.Reuses() - reusesBefore, c.reused ? 1u : 0u) << c.what;
        EXPECT_EQ(buffers.KeptBytes(), c.reused ? 0u : 2 * kMiB) << c.what;
        // The image is laid out as OpenCV lays it out, and all of it can be written.
        EXPECT_TRUE(next.isContinuous()) << c.what;
        EXPECT_EQ(next.step[0], static_cast<size_t>(c.cols) * CV_ELEM_SIZE(c.type)) << c.what;
        next.setTo(1);
        EXPECT_EQ(cv::countNonZero(next.reshape(1)), c.rows * c.cols * CV_MAT_CN(c.type)) << c.what;
    }
}

TEST(ReusedImageBuffers, KeptBuffersStayWithinTheLimitAndTheWindow) {
    ReusedImageBuffers buffers = MakeBuffers();
    {
        std::vector<cv::Mat> images;
        for (int i = 0; i < 5; ++i) images.push_back(Image(buffers, 3 * 1024, 1024, CV_8UC1));  // 3 MiB each
        images.push_back(Image(buffers, 9 * 1024, 1024, CV_8UC1));  // above the window
    }
    // Five 3 MiB buffers released against a 10 MiB limit: three kept, the rest let go.
    EXPECT_EQ(buffers.KeptBytes(), 9 * kMiB);
    // A new limit below what is kept lets everything go.
    buffers.SetKeptLimit(4 * kMiB);
    EXPECT_EQ(buffers.KeptBytes(), 0u);
    { cv::Mat image = Image(buffers, 3 * 1024, 1024, CV_8UC1); }
    EXPECT_EQ(buffers.KeptBytes(), 3 * kMiB);
    // A larger buffer makes room by letting the larger kept ones go first.
    { cv::Mat image = Image(buffers, 4 * 1024, 1024, CV_8UC1); }
    EXPECT_EQ(buffers.KeptBytes(), 4 * kMiB);
    buffers.Release();
    EXPECT_EQ(buffers.KeptBytes(), 0u);
}

TEST(ReusedImageBuffers, ACallersOwnMemoryIsNeverKeptOrFreed) {
    ReusedImageBuffers buffers = MakeBuffers();
    std::vector<uchar> own(4 * kMiB, 3);
    {
        cv::Mat header(2048, 2048, CV_8UC1, own.data());
        cv::Mat copy;
        copy.allocator = &buffers;
        header.copyTo(copy);  // the copy's buffer is the allocator's
        // Memory handed in with its steps, as OpenCV does when it wraps a caller's buffer.
        const int sizes[] = {2048, 2048};
        size_t steps[] = {2048, 1};
        cv::UMatData* wrapped =
            buffers.allocate(2, sizes, CV_8UC1, own.data(), steps, cv::ACCESS_RW, cv::USAGE_DEFAULT);
        ASSERT_NE(wrapped, nullptr);
        EXPECT_EQ(wrapped->data, own.data());
        EXPECT_EQ(wrapped->size, 4 * kMiB);
        buffers.deallocate(wrapped);
    }
    EXPECT_EQ(buffers.KeptBytes(), 4 * kMiB);  // the copy's buffer only
    EXPECT_EQ(own.front(), 3);
    EXPECT_EQ(own.back(), 3);
}

TEST(ReusedImageBuffers, ThreadsTakeAndReturnBuffersConcurrently) {
    ReusedImageBuffers buffers(1 * kMiB, 8 * kMiB, 64 * kMiB);
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&buffers, &wrong, t] {
            for (int i = 0; i < 40; ++i) {
                cv::Mat image = Image(buffers, 1024 + 128 * ((t + i) % 4), 1024, CV_8UC1);
                image.setTo(t + 1);
                // No other thread writes into a buffer this one holds.
                if (cv::countNonZero(image != t + 1) != 0) ++wrong;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(buffers.Reuses(), 0u);
    EXPECT_LE(buffers.KeptBytes(), 64 * kMiB);
}

}  // namespace
}  // namespace pageclean
