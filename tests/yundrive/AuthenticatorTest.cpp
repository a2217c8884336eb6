/*
 * Checks that Authenticator::BearerToken gives the token only for "Bearer" in any case, one or
 * more spaces and a single word, and an empty string otherwise.
 */
#include <gtest/gtest.h>

#include "Authenticator.h"

namespace yundrive {
namespace {

TEST(AuthenticatorTest, BearerTokenIsTakenOnlyFromTheBearerForm) {
    const std::string token(64, 'a');
    struct Case {
        std::string header;
        std::string expected;
    } cases[] = {
        {"Bearer " + token, token},
        {"bearer " + token, token},
        {"BEARER   " + token, token},
        {"Bearer", ""},
        {"Bearer ", ""},
        {"Bearer" + token, ""},
        {"Basic " + token, ""},
        {"Bearer " + token + " extra", ""},
        {token, ""},
    };
    for (const auto& c : cases) {
        // Labels each failure with the header that caused it.
        SCOPED_TRACE(c.header);
        EXPECT_EQ(Authenticator::BearerToken(c.header), c.expected);
    }
}

}  // namespace
}  // namespace yundrive
