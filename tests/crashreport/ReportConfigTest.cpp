/*
 * Checks two settings readers: XmlConfig, which reads an attribute from the first child of the
 * root that bears a given element name, and LoadReportSettings, which reads "key = value" lines
 * from a plain text file and keeps defaults for missing or bad values. Each test writes its input
 * into a scratch folder and loads it back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CrashReportTestFolder.h"
#include "report/ReportSettings.h"
#include "util/XmlConfig.h"

namespace crashreport {
namespace {

TEST(ReportXmlConfig, TheFirstMatchingChildGivesTheValue) {
    TestFolder dir;
    const auto path = (dir.path / "SendYUNPAN.xml").string();
    // The root name is arbitrary; a comment and a second USER_NAME child show that comments are
    // skipped and the first match wins.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<AnyRoot>\n"
                           "  <ACCOUNT VORNELYUN_ACCOUNT=\"http://a:1\"/>\n"
                           "  <!-- a comment -->\n"
                           "  <USER_NAME USER_NAME=\"报告\"/>\n"
                           "  <USER_NAME USER_NAME=\"second\"/>\n"
                           "  <YUNPAN OTHER=\"x\"/>\n"
                           "</AnyRoot>\n";
    XmlConfig config;
    ASSERT_TRUE(config.Load(path));
    EXPECT_EQ(config.Value("ACCOUNT", "VORNELYUN_ACCOUNT"), "http://a:1");
    // A non-ASCII attribute comes back as the same UTF-8 text.
    EXPECT_EQ(config.Value("USER_NAME", "USER_NAME"), "报告");
    EXPECT_EQ(config.Value("YUNPAN", "VORNELYUN_YUNPAN"), "") << "attribute missing";
    EXPECT_EQ(config.Value("PASSWORD", "PASSWORD"), "") << "child missing: empty password";
    EXPECT_EQ(config.Value("account", "VORNELYUN_ACCOUNT"), "") << "names match exactly";
}

TEST(ReportXmlConfig, UnreadableOrBrokenFilesDoNotLoad) {
    TestFolder dir;
    // The mismatched closing tag makes the file malformed.
    std::ofstream(dir.path / "broken.xml") << "<root><unclosed></root>";
    XmlConfig config;
    EXPECT_FALSE(config.Load((dir.path / "missing.xml").string()));
    EXPECT_FALSE(config.Load((dir.path / "broken.xml").string()));
}

TEST(ReportSettingsFile, ReadsKeysAndKeepsDefaultsForBadValues) {
    TestFolder dir;
    const auto path = (dir.path / "TzBugReport.conf").string();
    // log_files splits on ';' with spaces trimmed and drops the empty piece after the last ';';
    // the negative timeout is rejected, so the default of 60 stays.
    std::ofstream(path) << "# comment\nsupport_chat_url = https://help.example/chat\n"
                           "log_files = /var/log/host/*.log; /tmp/host.log ;\n"
                           "log_max_age_days = 3\ncollect_timeout_seconds = -5\n";
    const ReportSettings settings = LoadReportSettings(path);
    EXPECT_EQ(settings.supportChatUrl, "https://help.example/chat");
    EXPECT_EQ(settings.logFiles, (std::vector<std::string>{"/var/log/host/*.log", "/tmp/host.log"}));
    EXPECT_EQ(settings.logMaxAgeDays, 3);
    EXPECT_EQ(settings.collectTimeoutSeconds, 60);
    // A missing file gives the same defaults.
    EXPECT_EQ(LoadReportSettings((dir.path / "none.conf").string()).collectTimeoutSeconds, 60);
}

}  // namespace
}  // namespace crashreport
