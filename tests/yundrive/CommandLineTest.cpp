/*
 * Tests CommandLine::Parse on argument lists without the program name. Options may come in "--name
 * value" or "--name=value" form, before or after the positional words. Defaults apply when an
 * option is left out, and "--" ends the options. Help wins in any position, and every bad line
 * throws UsageError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace yundrive {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, ReadsEachCommandWithItsOptionsAndDefaults) {
    const auto init = CommandLine::Parse({"init", "data"});
    EXPECT_EQ(init.action, Action::Init);
    EXPECT_EQ(init.dataDirectory, "data");

    // The option comes before the positional words, and the real name holds non-ASCII UTF-8.
    const auto add =
        CommandLine::Parse({"adduser", "--capacity=2048", "data", "alice", "--realname", "Alice 王"});
    EXPECT_EQ(add.action, Action::AddUser);
    EXPECT_EQ(add.dataDirectory, "data");
    EXPECT_EQ(add.userName, "alice");
    EXPECT_EQ(add.realName, "Alice 王");
    EXPECT_EQ(add.capacity, 2048);

    const auto addDefault = CommandLine::Parse({"adduser", "data", "bob", "--password-stdin"});
    // The default capacity is 2^30.
    EXPECT_EQ(addDefault.capacity, 1073741824);
    EXPECT_EQ(addDefault.realName, "");

    const auto serve = CommandLine::Parse({"serve", "data"});
    EXPECT_EQ(serve.action, Action::Serve);
    EXPECT_EQ(serve.listenHost, "127.0.0.1");
    EXPECT_EQ(serve.listenPort, 8080);
    EXPECT_EQ(serve.tokenLifetime, 3600);

    const auto serveAt =
        CommandLine::Parse({"serve", "data", "--listen", "127.0.0.1:0", "--token-lifetime=1"});
    EXPECT_EQ(serveAt.listenHost, "127.0.0.1");
    // Port 0 is accepted, so the system may choose one.
    EXPECT_EQ(serveAt.listenPort, 0);
    EXPECT_EQ(serveAt.tokenLifetime, 1);

    // The brackets around an IPv6 host are stripped and the port follows them.
    const auto serveV6 = CommandLine::Parse({"serve", "data", "--listen=[::1]:9000"});
    EXPECT_EQ(serveV6.listenHost, "::1");
    EXPECT_EQ(serveV6.listenPort, 9000);

    EXPECT_EQ(serve.urlLifetime, 3600);
    EXPECT_EQ(serve.publicUrl, "");
    EXPECT_FALSE(serve.behindProxy);
    const auto proxied = CommandLine::Parse({"serve", "data", "--public-url", "https://drive.example.org/",
                                             "--url-lifetime=60", "--behind-proxy"});
    EXPECT_EQ(proxied.publicUrl, "https://drive.example.org");  // one trailing slash dropped
    EXPECT_EQ(proxied.urlLifetime, 60);
    EXPECT_TRUE(proxied.behindProxy);

    // After "--" a word starting with a dash is a user name, not an option.
    const auto dashUser = CommandLine::Parse({"adduser", "data", "--", "-odd"});
    EXPECT_EQ(dashUser.userName, "-odd");
}

TEST(CommandLineTest, HelpWinsAnywhere) {
    const std::vector<std::vector<std::string>> lines = {
        {"--help"}, {"-h"}, {"help"}, {"serve", "--help"}, {"adduser", "data", "-h"}, {"init", "--help"}};
    for (const auto& arguments : lines) {
        // Help wins even over a line that would otherwise be missing words, as with "adduser data
        // -h".
        EXPECT_EQ(CommandLine::Parse(arguments).action, Action::Help);
    }
    // The help text has to show the serve usage.
    EXPECT_NE(CommandLine::HelpText().find("yundrive serve DIR"), std::string::npos);
}

TEST(CommandLineTest, BadLinesAreUsageErrors) {
    // The rejected lines include a missing or extra word, an option of another command, a value
    // given to a flag, a capacity that is negative, in exponent form or too large, port 65536 or a
    // missing port, a token lifetime of 0 or one second over 31536000, and a public URL with
    // another scheme, no host, a query or a blank.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"start", "data"},
        {"init"},
        {"init", "a", "b"},
        {"init", ""},
        {"adduser", "data"},
        {"adduser", "data", "alice", "extra"},
        {"adduser", "data", "alice", "--capacity"},
        {"adduser", "data", "alice", "--capacity", "-5"},
        {"adduser", "data", "alice", "--capacity", "1e9"},
        {"adduser", "data", "alice", "--capacity", "99999999999999999999"},
        {"adduser", "data", "alice", "--password-stdin=yes"},
        {"adduser", "data", "alice", "--listen", "127.0.0.1:1"},
        {"serve", "data", "--realname", "x"},
        {"serve", "data", "--listen", "127.0.0.1"},
        {"serve", "data", "--listen", ":80"},
        {"serve", "data", "--listen", "127.0.0.1:65536"},
        {"serve", "data", "--listen", "127.0.0.1:http"},
        {"serve", "data", "--token-lifetime", "0"},
        {"serve", "data", "--token-lifetime", "31536001"},
        {"serve", "data", "--verbose"},
        {"serve", "data", "--url-lifetime", "0"},
        {"serve", "data", "--public-url", "ftp://drive"},
        {"serve", "data", "--public-url", "https://"},
        {"serve", "data", "--public-url", "https://drive/?x=1"},
        {"serve", "data", "--public-url", "https://drive example"},
        {"serve", "data", "--behind-proxy=yes"},
    };
    for (const auto& arguments : lines) {
        std::string joined;
        // Brackets make empty words visible in the trace, e.g. {"init", ""} shows as "[init][]".
        for (const auto& word : arguments) joined += "[" + word + "]";
        SCOPED_TRACE(joined);
        EXPECT_THROW(CommandLine::Parse(arguments), CommandLine::UsageError);
    }
}

}  // namespace
}  // namespace yundrive
