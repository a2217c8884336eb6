/*
 * Unit tests of storage helpers run in process: percent decoding, item-name checks, signed
 * download paths, per-user space reservations, and the block writer with and without its own
 * thread. Each test feeds fixed inputs and compares exact results, including refusals of broken,
 * negative or overflowing input.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "BlockWriter.h"
#include "CapacityLedger.h"
#include "DownloadSigner.h"
#include "ItemName.h"
#include "PercentCoding.h"
#include "TempFolder.h"

namespace yundrive {
namespace {

TEST(PercentCodingTest, DecodesEscapesAndRefusesBrokenOnes) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"a%2Fb%20c%2Etxt", std::string("a/b c.txt")},
        {"%E6%96%87", std::string("文")},
        {"%2fbase%2F", std::string("/base/")},
        {"plain-1", std::string("plain-1")},
        {"%00", std::string(1, '\0')},
        {"%", std::nullopt},
        {"%2", std::nullopt},
        {"%G0", std::nullopt},
        {"a%2", std::nullopt},
    };
    // Lowercase hex is accepted and %00 yields a NUL byte. A truncated escape or one with a
    // non-hex digit yields nullopt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentCoding::Decode(c.text), c.bytes);
    }
    // The text is split on literal '/' before decoding, so %2F stays inside its segment and a
    // trailing slash gives an empty last segment.
    EXPECT_EQ(PercentCoding::DecodeSegments("get/a%2Fb/"), (std::vector<std::string>{"get", "a/b", ""}));
}

// Problem returns an empty string for an acceptable name and a non-empty one otherwise. A 255-byte
// name passes and a 256-byte one fails.
TEST(ItemNameTest, RefusesNamesThatCouldBendAPathOrALine) {
    for (const std::string& good :
         {std::string("a"), std::string("a b.txt"), std::string("文档"), std::string(255, 'n')}) {
        EXPECT_EQ(ItemName::Problem(good), "") << good;
    }
    for (const std::string& bad :
         {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("a\\b"),
          std::string("a\nb"), std::string("a\0b", 3), std::string("\xff"), std::string(256, 'n')}) {
        EXPECT_NE(ItemName::Problem(bad), "") << bad;
    }
}

TEST(DownloadSignerTest, AddressesHoldUntilTheirExpiryAndOnlyForTheirItem) {
    const DownloadSigner signer(60);
    // With a lifetime of 60 and now = 1000, the path carries expiry 1060 after the item id,
    // followed by a signature.
    const std::string path = signer.PathFor("abc123", 1000);
    const std::string prefix = DownloadSigner::kPathPrefix;
    ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0);
    const std::string tail = path.substr(prefix.size());
    EXPECT_EQ(tail.compare(0, 12, "abc123/1060/"), 0) << tail;
    EXPECT_EQ(signer.Check(tail, 1000), "abc123");
    EXPECT_EQ(signer.Check(tail, 1060), "abc123");
    // Check accepts while now <= expiry; 1061 is the first second past it.
    EXPECT_EQ(signer.Check(tail, 1061), "");
    // A later expiry, another item or another server's key: refused.
    std::string later = tail;
    // Offset 7 is where "1060" starts in "abc123/1060/", so this claims expiry 9999 while keeping
    // the old signature.
    later.replace(7, 4, "9999");
    EXPECT_EQ(signer.Check(later, 1000), "");
    std::string other = tail;
    other[0] = 'x';
    EXPECT_EQ(signer.Check(other, 1000), "");
    // A second signer with the same lifetime refuses the path, so the key differs from one signer
    // instance to another.
    EXPECT_EQ(DownloadSigner(60).Check(tail, 1000), "");
    for (const char* broken : {"", "abc123", "abc123/1060", "abc123//x", "/1060/00", "abc123/-5/00"}) {
        EXPECT_EQ(signer.Check(broken, 1000), "") << broken;
    }
}

// Trace for user 1 with 1000 total and 100 used: 900 free. Reserving 600 leaves 300, so 301 fails.
// A reservation that replaces a 100-byte file may take 300 + 100 = 400, leaving 0. Releasing 600
// leaves 400 reserved and 500 free.
TEST(CapacityLedgerTest, ReservationsShareTheFreeSpace) {
    CapacityLedger ledger;
    EXPECT_TRUE(ledger.Reserve(1, 600, 1000, 100, 0));
    EXPECT_FALSE(ledger.Reserve(1, 301, 1000, 100, 0));   // 300 left
    EXPECT_TRUE(ledger.Reserve(1, 400, 1000, 100, 100));  // replaces a 100-byte file
    EXPECT_EQ(ledger.Free(1, 1000, 100), 0);
    EXPECT_TRUE(ledger.Reserve(2, 1000, 1000, 0, 0));  // other users are apart
    ledger.Release(1, 600);
    EXPECT_EQ(ledger.Free(1, 1000, 100), 500);
    EXPECT_FALSE(ledger.Reserve(1, -1, 1000, 0, 0));
    // Amounts whose sum would overflow int64 are refused.
    EXPECT_FALSE(ledger.Reserve(3, INT64_MAX, INT64_MAX, INT64_MAX, 0));
    // Usage above the total gives 0 free, never a negative figure.
    EXPECT_EQ(ledger.Free(3, 10, 50), 0);
}

// The caller reuses its block as soon as End returns: a writer that returned before its thread
// had written, or wrote a block begun earlier, would leave other bytes in the file.
TEST(BlockWriterTest, EveryBlockLandsInOrderWithOrWithoutAThreadOfItsOwn) {
    constexpr size_t kBlockBytes = 1 << 20;
    constexpr int kBlocks = 40;  // past the point where the disk is told to take what is written
    // The same check runs with a helper thread and with writes made in the caller.
    for (const bool withHelper : {true, false}) {
        test::TempFolder folder;
        const std::string path = folder / "blocks.bin";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        std::string expected;
        {
            BlockWriter writer(fd, withHelper);
            EXPECT_EQ(writer.HasHelper(), withHelper);
            std::vector<char> block(kBlockBytes);
            for (int b = 0; b < kBlocks; ++b) {
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = static_cast<char>((i * 131 + b * 7) >> 3);
                writer.Begin(block.data(), block.size() - b);  // uneven sizes too
                expected.append(block.data(), block.size() - b);
                // End returns 0 when the write succeeded; only after that may the block be
                // refilled.
                ASSERT_EQ(writer.End(), 0);
            }
        }
        ::close(fd);
        EXPECT_TRUE(test::ReadFileBytes(path) == expected) << "with helper: " << withHelper;
    }
}

TEST(BlockWriterTest, AFailedWriteIsReportedWithItsCause) {
    for (const bool withHelper : {true, false}) {
        test::TempFolder folder;
        const std::string path = folder / "read-only.bin";
        test::WriteFileBytes(path, "x");
        // A descriptor opened read-only makes every write fail with EBADF.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        {
            BlockWriter writer(fd, withHelper);
            const char block[] = "abc";
            writer.Begin(block, sizeof block);
            // End hands back the errno of the failed write.
            EXPECT_EQ(writer.End(), EBADF) << "with helper: " << withHelper;
        }
        ::close(fd);
        EXPECT_EQ(test::ReadFileBytes(path), "x");
    }
}

}  // namespace
}  // namespace yundrive
