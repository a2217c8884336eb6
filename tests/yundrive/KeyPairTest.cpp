#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <string>

#include "ClientCrypter.h"
#include "KeyPair.h"
#include "TempFolder.h"

namespace yundrive {
namespace {

bool IsLowerHex(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class KeyPairTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { key_ = new KeyPair(KeyPair::Generate()); }
    static void TearDownTestSuite() {
        delete key_;
        key_ = nullptr;
    }
    static KeyPair* key_;
    test::TempFolder folder_;
};
KeyPair* KeyPairTest::key_ = nullptr;

TEST_F(KeyPairTest, PublicKeyIsA1024BitModulusAnd65537InHex) {
    const std::string modulus = key_->ModulusHex();
    EXPECT_EQ(modulus.size(), 256u);
    EXPECT_TRUE(IsLowerHex(modulus));
    EXPECT_GE(modulus[0], '8');  // top bit set: a full 1024-bit modulus
    EXPECT_EQ(key_->ExponentHex(), "010001");
    EXPECT_EQ(key_->BlockBytes(), 128);
}

TEST_F(KeyPairTest, WrittenKeyFileIsOwnerOnlyAndLoadsBackTheSameKey) {
    const std::string path = folder_ / "key.pem";
    key_->WritePrivateKeyFile(path);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const KeyPair loaded = KeyPair::LoadPrivateKeyFile(path);
    EXPECT_EQ(loaded.ModulusHex(), key_->ModulusHex());
    EXPECT_EQ(loaded.ExponentHex(), key_->ExponentHex());
}

TEST_F(KeyPairTest, WritingNeverReplacesAnExistingFile) {
    const std::string path = folder_ / "key.pem";
    test::WriteFileBytes(path, "keep me");
    EXPECT_THROW(key_->WritePrivateKeyFile(path), std::runtime_error);
    EXPECT_EQ(test::ReadFileBytes(path), "keep me");
}

TEST_F(KeyPairTest, LoadingSomethingElseFails) {
    test::WriteFileBytes(folder_ / "garbage.pem",
                         "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    EXPECT_THROW(KeyPair::LoadPrivateKeyFile(folder_ / "garbage.pem"), std::runtime_error);
    EXPECT_THROW(KeyPair::LoadPrivateKeyFile(folder_ / "missing.pem"), std::runtime_error);

    // A private key of another kind is a key, but not the RSA key the login needs.
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    ASSERT_NE(ec, nullptr);
    BIO* bio = BIO_new(BIO_s_mem());
    ASSERT_EQ(PEM_write_bio_PrivateKey(bio, ec, nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    test::WriteFileBytes(folder_ / "ec.pem", std::string(data, static_cast<size_t>(size)));
    BIO_free(bio);
    EVP_PKEY_free(ec);
    EXPECT_THROW(KeyPair::LoadPrivateKeyFile(folder_ / "ec.pem"), std::runtime_error);
}

TEST_F(KeyPairTest, DecryptsWhatTheClientEncryptsWithThePrintedPublicKey) {
    const test::ClientCrypter client(key_->ModulusHex(), key_->ExponentHex());
    const std::string password(117, 'p');
    const std::string block = client.EncryptBlocks(password);
    ASSERT_EQ(block.size(), 128u);
    EXPECT_EQ(key_->DecryptBlock(block), password);
    EXPECT_EQ(key_->DecryptBlock(client.EncryptBlocks("a")), "a");
}

TEST_F(KeyPairTest, DamagedOrWrongSizedBlocksDoNotDecrypt) {
    const test::ClientCrypter client(key_->ModulusHex(), key_->ExponentHex());
    const std::string block = client.EncryptBlocks("secret");
    EXPECT_FALSE(key_->DecryptBlock(block.substr(1)).has_value());
    EXPECT_FALSE(key_->DecryptBlock(block + "x").has_value());
    EXPECT_FALSE(key_->DecryptBlock("").has_value());
    // A block of zeros is a valid number below the modulus whose padding cannot check out.
    EXPECT_FALSE(key_->DecryptBlock(std::string(128, '\0')).has_value());
}

}  // namespace
}  // namespace yundrive
