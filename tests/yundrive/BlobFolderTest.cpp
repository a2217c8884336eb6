/*
 * Exercises BlobFolder in a temporary folder. CreateIncoming gives an open descriptor and the path
 * of a new file, Place moves it under an id with mode 0600, and Share gives a second id the same
 * bytes. Sweep deletes files old enough that the predicate does not mark as stored, and Remove
 * deletes one id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "BlobFolder.h"
#include "TempFolder.h"

namespace yundrive {
namespace {

TEST(BlobFolderTest, PlacesSharesAndSweepsOnlyOldLeftovers) {
    test::TempFolder folder;
    BlobFolder blobs(folder.Path());
    struct stat info {};
    ASSERT_EQ(::stat((folder / "files").c_str(), &info), 0);
    // Only the owner may read, write or enter the "files" folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::string incoming;
    const int fd = blobs.CreateIncoming(incoming);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    blobs.Place(incoming, "aa11");
    EXPECT_FALSE(std::filesystem::exists(incoming));
    EXPECT_EQ(test::ReadFileBytes(blobs.PathOf("aa11")), "abc");
    ASSERT_EQ(::stat(blobs.PathOf("aa11").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    blobs.Share("aa11", "bb22");
    EXPECT_EQ(test::ReadFileBytes(blobs.PathOf("bb22")), "abc");

    std::string leftover;
    ::close(blobs.CreateIncoming(leftover));
    // Only aa11 counts as stored, so the shared bb22 is unreferenced and open to sweeping.
    const auto stored = [](const std::string& id) { return id == "aa11"; };
    // Young files may belong to a server at work: left alone.
    EXPECT_EQ(blobs.Sweep(stored, 3600), 0);
    // Old enough (any age): the incoming file and the unreferenced content go, the stored stays.
    EXPECT_EQ(blobs.Sweep(stored, 0), 2);
    // The count of 2 above is this leftover plus bb22.
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(blobs.PathOf("bb22")));
    EXPECT_EQ(test::ReadFileBytes(blobs.PathOf("aa11")), "abc");
    blobs.Remove("aa11");
    EXPECT_FALSE(std::filesystem::exists(blobs.PathOf("aa11")));
}

}  // namespace
}  // namespace yundrive
