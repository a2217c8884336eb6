// The storage writer's limits and its removal of large trees, driven in process: the item limit
// on every route that creates items, the copy limit checked before any work, and trees removed in
// batches, also when a stop interrupted their removal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BlobFolder.h"
#include "CapacityLedger.h"
#include "DataFolder.h"
#include "HttpStatus.h"
#include "ItemStore.h"
#include "SqlTransaction.h"
#include "StorageWriter.h"
#include "TempFolder.h"
#include "UserStore.h"

namespace yundrive {
namespace {

using test::TempFolder;

constexpr int64_t kCapacity = 1 << 30;

/// A drive with one account and a writer with the given limits.
class StorageWriterTest : public ::testing::Test {
protected:
    void Open(const StorageLimits& limits) {
        folder_ = std::make_unique<DataFolder>(DataFolder::Create(temp_ / "data"));
        UserRecord user;
        user.username = "alice";
        user.passwordHash = "unused";
        user.totalCap = kCapacity;
        owner_ = UserStore(folder_->Database()).Add(user, 0);
        blobs_ = std::make_unique<BlobFolder>(folder_->Directory());
        writer_ = std::make_unique<StorageWriter>(folder_->Database(), folder_->ReadDatabase(), *blobs_,
                                                  ledger_, limits);
    }

    std::string Folder(const std::string& parent, const std::string& name) {
        return writer_->MakeFolder(owner_, parent, name, "n", false).id;
    }

    std::string File(const std::string& parent, const std::string& name, const std::string& content,
                     bool force = false) {
        StorageWriter::Upload upload;
        upload.owner = owner_;
        upload.parentId = parent;
        upload.name = name;
        upload.size = static_cast<int64_t>(content.size());
        upload.force = force;
        writer_->BeginUpload(upload);
        std::string path;
        const int fd = blobs_->CreateIncoming(path);
        EXPECT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(fd);
        const StorageItem file = writer_->CommitUpload(upload, path, "md5");
        ledger_.Release(owner_, upload.size);
        return file.id;
    }

    /// Status of the StorageError that `work` throws; 0 when it throws none.
    template <class Work>
    static int Refusal(Work work) {
        try {
            work();
        } catch (const StorageError& error) {
            return error.Status();
        }
        return 0;
    }

    int64_t Items() {
        auto guard = folder_->Database().Lock();
        return ItemStore(folder_->Database()).ItemCount(owner_);
    }

    int64_t Used() {
        auto guard = folder_->Database().Lock();
        return ItemStore(folder_->Database()).CapacityOf(owner_).used;
    }

    int64_t Rows() {
        auto guard = folder_->Database().Lock();
        auto query = folder_->Database().Prepare("SELECT COUNT(*) FROM items");
        return query.Step() ? query.ColumnInt(0) : -1;
    }

    size_t StoredContents() {
        size_t count = 0;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(folder_->Directory() + "/files")) {
            if (entry.is_regular_file()) ++count;
        }
        return count;
    }

    /// A folder below `parent` holding `folders` folders of `filesEach` one-byte files.
    std::string Tree(const std::string& parent, const std::string& name, int folders, int filesEach) {
        const std::string top = Folder(parent, name);
        for (int f = 0; f < folders; ++f) {
            const std::string sub = Folder(top, "f" + std::to_string(f));
            for (int i = 0; i < filesEach; ++i) File(sub, "x" + std::to_string(i), "x");
        }
        return top;
    }

    TempFolder temp_;
    std::unique_ptr<DataFolder> folder_;
    std::unique_ptr<BlobFolder> blobs_;
    CapacityLedger ledger_;
    std::unique_ptr<StorageWriter> writer_;
    int64_t owner_ = 0;
};

// One account doubled a tree by copies until it held 1.5 million folders: nothing bounded the
// items an account may hold. Every route that creates items checks the limit before its work.
TEST_F(StorageWriterTest, EveryRouteThatCreatesItemsHoldsTheAccountToItsItemLimit) {
    StorageLimits limits;
    limits.maxItems = 7;
    Open(limits);
    const std::string a = Folder("-1", "a");
    File(a, "one", "1");
    const std::string b = Folder("-1", "b");
    Folder(b, "c");
    const std::string d = Folder("-1", "d");
    EXPECT_EQ(Items(), 5);
    // a holds 2 items: a copy makes 7 in all, allowed; a second copy would make 9.
    const StorageItem copy = writer_->Copy(owner_, a, b, false);
    EXPECT_EQ(Items(), 7);
    const size_t contents = StoredContents();
    EXPECT_EQ(Refusal([&] { writer_->Copy(owner_, a, d, false); }), HttpStatus::kForbidden);
    EXPECT_EQ(Refusal([&] { Folder("-1", "e"); }), HttpStatus::kForbidden);
    EXPECT_EQ(Refusal([&] { File(a, "two", "2"); }), HttpStatus::kForbidden);
    EXPECT_EQ(Items(), 7);
    EXPECT_EQ(StoredContents(), contents);
    // Replacing a file adds no item; a removal makes room.
    EXPECT_EQ(Refusal([&] { File(a, "one", "new", true); }), 0);
    writer_->Delete(owner_, copy.id, "folder", true);
    EXPECT_EQ(Items(), 5);
    EXPECT_EQ(Refusal([&] { Folder("-1", "e"); }), 0);
}

// A copy of a tree of 32,768 files held the database for a minute. A copy larger than its limit
// is refused before it reads the tree or links any content.
TEST_F(StorageWriterTest, ACopyLargerThanItsLimitIsRefusedBeforeAnyWork) {
    StorageLimits limits;
    limits.maxCopyItems = 5;
    Open(limits);
    const std::string small = Tree("-1", "small", 1, 3);  // 5 items
    const std::string large = Tree("-1", "large", 2, 2);  // 7 items
    const std::string target = Folder("-1", "target");
    const int64_t items = Items();
    const size_t contents = StoredContents();
    EXPECT_EQ(Refusal([&] { writer_->Copy(owner_, large, target, false); }), HttpStatus::kForbidden);
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(StoredContents(), contents);
    EXPECT_EQ(Refusal([&] { writer_->Copy(owner_, small, target, false); }), 0);
    EXPECT_EQ(Items(), items + 5);
    EXPECT_EQ(StoredContents(), contents + 3);
    EXPECT_EQ(Used(), 3 + 4 + 3);
}

// A delete of a large tree held the database for its whole length. It is removed in batches now;
// a stop between batches leaves rows without a parent, which the next start removes.
TEST_F(StorageWriterTest, LargeTreesGoInBatchesAndWhatAStopLeftGoesAtTheNextStart) {
    Open(StorageLimits());
    const std::string keep = Tree("-1", "keep", 1, 2);
    const int64_t keptItems = 4;
    // More rows than one batch: folders (cheap to make) and a few files.
    const std::string big = Tree("-1", "big", static_cast<int>(StorageWriter::kRemoveBatchItems) + 100, 0);
    const std::string deep = Tree(big, "deep", 2, 3);
    const int64_t bigItems = Items() - keptItems;
    ASSERT_GT(bigItems, StorageWriter::kCopyBatchItems);
    // A copy of more rows than one batch records them all, and its contents.
    const std::string target = Folder("-1", "target");
    writer_->Copy(owner_, big, target, false);
    EXPECT_EQ(Items(), keptItems + 1 + 2 * bigItems);
    EXPECT_EQ(Used(), 2 + 2 * 6);
    EXPECT_EQ(StoredContents(), 2u + 2 * 6);
    writer_->Delete(owner_, target, "folder", true);
    EXPECT_EQ(Items(), keptItems + bigItems);
    writer_->Delete(owner_, big, "folder", true);
    EXPECT_EQ(Items(), keptItems);
    EXPECT_EQ(Rows(), keptItems);
    EXPECT_EQ(Used(), 2);
    EXPECT_EQ(StoredContents(), 2u);

    // A removal stopped after its tree left its folder.
    const std::string again = Tree("-1", "again", 2, 5);
    {
        SqlTransaction transaction(folder_->Database());
        ItemStore(folder_->Database()).Remove(owner_, {again});
        transaction.Commit();
    }
    EXPECT_EQ(writer_->RemoveDetached(), 12);
    EXPECT_EQ(Items(), keptItems);
    EXPECT_EQ(Rows(), keptItems);
    EXPECT_EQ(Used(), 2);
    EXPECT_EQ(StoredContents(), 2u);
    EXPECT_EQ(writer_->RemoveDetached(), 0);
    (void)keep;
    (void)deep;
}

}  // namespace
}  // namespace yundrive
