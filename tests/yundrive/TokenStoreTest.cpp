/*
 * Tests TokenStore against a real database in a fresh temporary folder. Time comes from a lambda
 * that reads now_, so a test moves the clock by assigning to it. Two users are added at kStart.
 * The tests issue and check tokens, and they query the tokens table directly to confirm purging of
 * expired rows and the stored form of a token.
 */
#include <gtest/gtest.h>

#include <string>

#include "DriveDatabase.h"
#include "TempFolder.h"
#include "TokenStore.h"
#include "UserStore.h"

namespace yundrive {
namespace {

constexpr int64_t kLifetime = 600;
constexpr int64_t kStart = 1700000000;

class TokenStoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order, not in this list's order. The folder exists before
    // the database file is created, and the lambda reads now_ only when TokenStore asks for the
    // time.
    TokenStoreTest()
        : database_(folder_ / "drive.db", DriveDatabase::OpenMode::CreateNew),
          users_(database_),
          tokens_(database_, kLifetime, [this] { return now_; }) {
        UserRecord user;
        user.username = "alice";
        user.passwordHash = "unused";
        user.totalCap = 1;
        alice_ = users_.Add(user, kStart);
        user.username = "bob";
        bob_ = users_.Add(user, kStart);
    }

    // Takes the database lock the same way TokenStore's own queries must.
    int64_t CountTokens() {
        auto guard = database_.Lock();
        auto query = database_.Prepare("SELECT COUNT(*) FROM tokens");
        query.Step();
        return query.ColumnInt(0);
    }

    test::TempFolder folder_;
    DriveDatabase database_;
    UserStore users_;
    int64_t now_ = kStart;
    TokenStore tokens_;
    int64_t alice_ = 0;
    int64_t bob_ = 0;
};

TEST_F(TokenStoreTest, IssuedTokenNamesItsUserAndIsRandomHex) {
    const std::string a = tokens_.Issue(alice_);
    const std::string b = tokens_.Issue(bob_);
    const std::string a2 = tokens_.Issue(alice_);
    EXPECT_TRUE(TokenStore::IsWellFormed(a));
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, a2);
    EXPECT_EQ(tokens_.Check(a), alice_);
    EXPECT_EQ(tokens_.Check(a2), alice_);
    EXPECT_EQ(tokens_.Check(b), bob_);
}

TEST_F(TokenStoreTest, UnknownAndMalformedTokensAreRejected) {
    const std::string token = tokens_.Issue(alice_);
    std::string altered = token;
    // Changing one character keeps the length and hex form but no longer matches any stored token.
    altered[0] = altered[0] == '0' ? '1' : '0';
    std::string upper = token;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string cases[] = {
        "",
        altered,
        token.substr(1),
        token + "0",
        upper == token ? std::string("x") : upper,
        TokenStore::StoredForm(token),  // the stored hash is not a token
        std::string(64, 'g'),
    };
    for (const auto& candidate : cases) {
        SCOPED_TRACE(candidate);
        EXPECT_FALSE(tokens_.Check(candidate).has_value());
    }
    EXPECT_EQ(tokens_.Check(token), alice_);
}

TEST_F(TokenStoreTest, TokenExpiresAfterItsLifetimeAndIsPurged) {
    const std::string token = tokens_.Issue(alice_);
    // Issued during second kStart: it lives at least the whole lifetime, through second
    // kStart + kLifetime, and not a second more.
    now_ = kStart + kLifetime;
    EXPECT_EQ(tokens_.Check(token), alice_);
    now_ = kStart + kLifetime + 1;
    EXPECT_FALSE(tokens_.Check(token).has_value());
    // The failed Check also deleted the expired row.
    EXPECT_EQ(CountTokens(), 0);
    // Going back in time does not revive it: the row is gone.
    now_ = kStart;
    EXPECT_FALSE(tokens_.Check(token).has_value());
}

// Trace: the two tokens from kStart expire at kStart + 600, and fresh expires at kStart + 900.
// Issuing at kStart + 601 drops the first two, so 3 rows become 1, and the new token makes 2.
TEST_F(TokenStoreTest, IssuingPurgesExpiredTokensOfEveryone) {
    tokens_.Issue(alice_);
    tokens_.Issue(bob_);
    now_ = kStart + kLifetime / 2;
    const std::string fresh = tokens_.Issue(bob_);
    EXPECT_EQ(CountTokens(), 3);
    now_ = kStart + kLifetime + 1;
    const std::string newest = tokens_.Issue(alice_);
    EXPECT_EQ(CountTokens(), 2);  // the two first ones are gone
    EXPECT_EQ(tokens_.Check(fresh), bob_);
    EXPECT_EQ(tokens_.Check(newest), alice_);
    now_ = kStart + 10 * kLifetime;
    // At kStart + 6000 both remaining rows are expired, and PurgeExpired returns how many it
    // deleted.
    EXPECT_EQ(tokens_.PurgeExpired(), 2);
}

TEST_F(TokenStoreTest, DatabaseHoldsOnlyTheHashOfATokenWithItsExpiry) {
    const std::string token = tokens_.Issue(alice_);
    auto guard = database_.Lock();
    auto query = database_.Prepare("SELECT token_hash, user_id, issued_at, expires_at FROM tokens");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.ColumnText(0), TokenStore::StoredForm(token));
    EXPECT_NE(query.ColumnText(0), token);
    EXPECT_EQ(query.ColumnInt(1), alice_);
    EXPECT_EQ(query.ColumnInt(2), kStart);
    EXPECT_EQ(query.ColumnInt(3), kStart + kLifetime);
}

// The constructor refuses a lifetime of zero or less with std::invalid_argument.
TEST(TokenStoreLifetimeTest, NonPositiveLifetimeIsRefused) {
    test::TempFolder folder;
    DriveDatabase database(folder / "drive.db", DriveDatabase::OpenMode::CreateNew);
    EXPECT_THROW(TokenStore(database, 0), std::invalid_argument);
    EXPECT_THROW(TokenStore(database, -1), std::invalid_argument);
}

}  // namespace
}  // namespace yundrive
