/*
 * Tests Codec's decoders. FromBase64 accepts only the standard alphabet with exact padding, no
 * blanks and zero bits under the padding. ToHex writes lowercase, while FromHex takes either case
 * and rejects odd lengths and non-hex digits. IsValidUtf8 rejects stray, truncated, overlong,
 * surrogate and out-of-range sequences.
 */
#include <gtest/gtest.h>

#include <string>

#include "Codec.h"

namespace yundrive {
namespace {

using namespace std::string_literals;

struct Base64Case {
    const char* name;
    std::string text;
    bool valid;
    std::string bytes;
};

TEST(CodecTest, Base64DecodesOnlyExactStandardEncodings) {
    // The s suffix keeps zero and high bytes in the std::string. "YR==" carries one byte plus four
    // bits that must be zero.
    const Base64Case cases[] = {
        {"empty", "", true, ""},
        {"no padding", "YWJj", true, "abc"},
        {"one pad", "YWI=", true, "ab"},
        {"two pads", "YQ==", true, "a"},
        {"plus and slash", "+/8=", true, "\xfb\xff"s},
        {"zero bytes", "AAAA", true, "\0\0\0"s},
        {"length not a multiple of four", "YWJ", false, ""},
        {"padding in the middle", "YQ==YWJj", false, ""},
        {"url-safe alphabet", "-_8=", false, ""},
        {"line break", "YWJj\nYWJj", false, ""},
        {"blank", "YW Jj", false, ""},
        {"three pads", "Y===", false, ""},
        {"non-zero bits under padding", "YR==", false, ""},
        {"pad then letter", "YQ=a", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = Codec::FromBase64(c.text);
        // ASSERT stops before an empty result is dereferenced below.
        ASSERT_EQ(decoded.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*decoded, c.bytes);
        }
    }
}

TEST(CodecTest, HexRoundTripsAndRejectsNonHex) {
    // Covers 0x7f next to 0x80, and 0xff, where the sign of a char would show.
    const std::string bytes = "\x00\x01\x7f\x80\xab\xff"s;
    EXPECT_EQ(Codec::ToHex(bytes), "00017f80abff");
    // Upper- and lowercase digits both decode.
    EXPECT_EQ(Codec::FromHex("00017F80abFF"), bytes);
    // Three digits can't make whole bytes.
    EXPECT_FALSE(Codec::FromHex("abc").has_value());
    EXPECT_FALSE(Codec::FromHex("0g").has_value());
    // Empty input gives an empty value, not an empty optional.
    EXPECT_EQ(Codec::FromHex(""), "");
}

TEST(CodecTest, Utf8CheckRejectsMalformedSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ascii", "password", true},
        {"chinese", "\xe5\xaf\x86\xe7\xa0\x81", true},
        {"four-byte", "\xf0\x9f\x98\x80", true},
        {"largest code point", "\xf4\x8f\xbf\xbf", true},
        {"lone continuation", "\x80", false},
        {"truncated", "\xe5\xaf", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"invalid lead", "\xff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Codec::IsValidUtf8(c.bytes), c.valid);
    }
}

}  // namespace
}  // namespace yundrive
