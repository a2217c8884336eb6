#include <gtest/gtest.h>

#include <string>

#include "PasswordHasher.h"

namespace yundrive {
namespace {

TEST(PasswordHasherTest, VerifiesTheRightPasswordOnly) {
    const PasswordHasher hasher;
    const std::string hash = hasher.Hash("correct horse 马");
    EXPECT_TRUE(hasher.Verify("correct horse 马", hash));
    EXPECT_FALSE(hasher.Verify("correct horse", hash));
    EXPECT_FALSE(hasher.Verify("correct horse 马 ", hash));
    EXPECT_FALSE(hasher.Verify("", hash));
}

TEST(PasswordHasherTest, SamePasswordHashesDifferentlyAndNeverContainsThePassword) {
    const PasswordHasher hasher;
    const std::string first = hasher.Hash("secret");
    const std::string second = hasher.Hash("secret");
    EXPECT_NE(first, second);
    EXPECT_TRUE(hasher.Verify("secret", first));
    EXPECT_TRUE(hasher.Verify("secret", second));
    EXPECT_EQ(first.find("secret"), std::string::npos);
}

TEST(PasswordHasherTest, EncodedFormNamesSchemeIterationsSaltAndKey) {
    const std::string hash = PasswordHasher().Hash("x");
    // pbkdf2-sha256 $ iterations $ 16-byte salt $ 32-byte key
    const size_t first = hash.find('$');
    const size_t second = hash.find('$', first + 1);
    const size_t third = hash.find('$', second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(hash.substr(0, first), "pbkdf2-sha256");
    EXPECT_GE(std::stol(hash.substr(first + 1, second - first - 1)), 100000);
    EXPECT_EQ(third - second - 1, 32u);
    EXPECT_EQ(hash.size() - third - 1, 64u);
}

TEST(PasswordHasherTest, MalformedStoredHashesNeverMatch) {
    const PasswordHasher hasher;
    const std::string good = hasher.Hash("pw");
    const std::string salt = good.substr(good.find('$', 14) + 1, 32);
    const std::string key = good.substr(good.rfind('$') + 1);
    const std::string cases[] = {
        "",
        "pw",
        "pbkdf2-sha1$150000$" + salt + "$" + key,
        "pbkdf2-sha256$0$" + salt + "$" + key,
        "pbkdf2-sha256$-5$" + salt + "$" + key,
        "pbkdf2-sha256$999999999$" + salt + "$" + key,  // over the iteration bound
        "pbkdf2-sha256$150000$$" + key,
        "pbkdf2-sha256$150000$" + salt + "$" + key.substr(2),
        "pbkdf2-sha256$150000$zz" + salt.substr(2) + "$" + key,
        good + "$extra",
    };
    for (const auto& encoded : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_FALSE(hasher.Verify("pw", encoded));
    }
}

}  // namespace
}  // namespace yundrive
