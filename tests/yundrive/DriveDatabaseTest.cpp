#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DatabaseError.h"
#include "DriveDatabase.h"
#include "TempFolder.h"
#include "UserStore.h"

namespace yundrive {
namespace {

TEST(DriveDatabaseTest, NewDatabaseIsOwnerOnlyAndReopensWithItsRows) {
    test::TempFolder folder;
    const std::string path = folder / "drive.db";
    {
        DriveDatabase database(path, DriveDatabase::OpenMode::CreateNew);
        EXPECT_EQ(database.SchemaVersion(), 3);
        UserRecord user;
        user.username = "alice";
        user.realname = "Alice";
        user.passwordHash = "hash";
        user.totalCap = 5000;
        UserStore(database).Add(user, 1);
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    DriveDatabase reopened(path, DriveDatabase::OpenMode::OpenExisting);
    UserStore users(reopened);
    const auto alice = users.FindByName("alice");
    ASSERT_TRUE(alice.has_value());
    EXPECT_EQ(alice->realname, "Alice");
    EXPECT_EQ(alice->totalCap, 5000);
    EXPECT_EQ(alice->usedCap, 0);
    EXPECT_EQ(users.FindById(alice->id)->username, "alice");
    EXPECT_FALSE(users.FindByName("Alice").has_value());  // names are exact
    EXPECT_FALSE(users.FindById(alice->id + 1).has_value());
}

TEST(DriveDatabaseTest, RefusesToCreateOverAFileOrOpenWhatIsNotADrive) {
    test::TempFolder folder;
    test::WriteFileBytes(folder / "exists.db", "x");
    EXPECT_THROW(DriveDatabase(folder / "exists.db", DriveDatabase::OpenMode::CreateNew), std::runtime_error);
    EXPECT_EQ(test::ReadFileBytes(folder / "exists.db"), "x");

    EXPECT_THROW(DriveDatabase(folder / "missing.db", DriveDatabase::OpenMode::OpenExisting), DatabaseError);
    test::WriteFileBytes(folder / "text.db", std::string(4096, 'x'));
    EXPECT_THROW(DriveDatabase(folder / "text.db", DriveDatabase::OpenMode::OpenExisting), DatabaseError);
    test::WriteFileBytes(folder / "empty.db", "");
    EXPECT_THROW(DriveDatabase(folder / "empty.db", DriveDatabase::OpenMode::OpenExisting), DatabaseError);
}

TEST(DriveDatabaseTest, DuplicateUserNameIsRefusedAndUserNamesAreBoundNotSpliced) {
    test::TempFolder folder;
    DriveDatabase database(folder / "drive.db", DriveDatabase::OpenMode::CreateNew);
    UserStore users(database);
    UserRecord user;
    user.username = "o'brien\"; DROP TABLE users; --";
    user.passwordHash = "h";
    users.Add(user, 1);
    EXPECT_THROW(users.Add(user, 2), std::runtime_error);
    EXPECT_TRUE(users.FindByName(user.username).has_value());
}

}  // namespace
}  // namespace yundrive
