/*
 * Checks the exact single-line layout of RequestLog::FormatLine: time, address, method, path,
 * status and user. '-' stands in for an empty address or user.
 */
#include <gtest/gtest.h>

#include "RequestLog.h"

namespace yundrive {
namespace {

constexpr int64_t kNoonJan5 = 1767614400;  // 2026-01-05T12:00:00Z

TEST(RequestLogTest, LineCarriesTimeAddressMethodPathStatusAndUser) {
    EXPECT_EQ(
        RequestLog::FormatLine(kNoonJan5, "127.0.0.1", "GET", "/openapi/account/userService", 200, "alice"),
        "2026-01-05T12:00:00Z 127.0.0.1 GET /openapi/account/userService 200 user=alice");
    EXPECT_EQ(RequestLog::FormatLine(kNoonJan5, "", "GET", "/x", 401, ""),
              "2026-01-05T12:00:00Z - GET /x 401 user=-");
}

// A newline, a backslash and non-ASCII bytes in the path or user come out as \xHH escapes. The
// embedded text therefore cannot start a second log line of its own.
TEST(RequestLogTest, RequestTextCannotBreakOrForgeLines) {
    const std::string line =
        RequestLog::FormatLine(kNoonJan5, "127.0.0.1", "GET", "/a\n2026-01-01T00:00:00Z fake\\", 404, "王");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("/a\\x0A2026"), std::string::npos);
    EXPECT_NE(line.find("fake\\x5C"), std::string::npos);
    EXPECT_NE(line.find("user=\\xE7\\x8E\\x8B"), std::string::npos);
}

}  // namespace
}  // namespace yundrive
