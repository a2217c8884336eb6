#include "report/ReportCommandLine.h"

#include <gtest/gtest.h>

namespace crashreport {
namespace {

TEST(ReportCommandLine, ReadsEachKeysQuotedValue) {
    const std::string line =
        "/SoftName:\"Archive Studio\" /SoftPath:\"/opt/as/bin/as\" /CommandLine:\"--open 'a b.tif'\" "
        "/DmpPath:\"/tmp/as(V 2.1.0.5).dmp\" /ExFilePath:\"/tmp/a.log$/tmp/b.log\"";
    EXPECT_EQ(ReadCommandLineValue(line, kSoftNameKey), "Archive Studio");
    EXPECT_EQ(ReadCommandLineValue(line, kSoftPathKey), "/opt/as/bin/as");
    EXPECT_EQ(ReadCommandLineValue(line, kCommandLineKey), "--open 'a b.tif'");
    EXPECT_EQ(ReadCommandLineValue(line, kDmpPathKey), "/tmp/as(V 2.1.0.5).dmp");
    EXPECT_EQ(ReadCommandLineValue(line, kExFilePathKey), "/tmp/a.log$/tmp/b.log");
}

TEST(ReportCommandLine, MissingKeysAndQuotesReadAsEmpty) {
    const struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"/SoftPath:\"/bin/x\"", "/DmpPath:", ""},                  // key missing
        {"/SoftPath:\"/bin/x\" /DmpPath:", "/DmpPath:", ""},        // no quote after the key
        {"/DmpPath:\"/tmp/x.dmp", "/DmpPath:", ""},                 // closing quote missing
        {"/DmpPath: /SoftPath:\"/bin/x\"", "/DmpPath:", "/bin/x"},  // the next quoted text
        {"/dmppath:\"/tmp/x.dmp\"", "/DmpPath:", ""},               // case-sensitive
        {"/DmpPath:\"\"", "/DmpPath:", ""},                         // empty value
        {"/SoftName:\"a\" /SoftName:\"b\"", "/SoftName:", "a"},     // first occurrence
    };
    for (const auto& c : cases) EXPECT_EQ(ReadCommandLineValue(c.line, c.key), c.value) << c.line;
}

TEST(ReportCommandLine, JoiningArgumentsPutsTheShellsQuotesBack) {
    // As a shell delivers `TzBugReport /SoftName:"My App" /DmpPath:"/tmp/x y.dmp"`.
    EXPECT_EQ(JoinCommandLine({"/SoftName:My App", "/DmpPath:/tmp/x y.dmp"}),
              "/SoftName:\"My App\" /DmpPath:\"/tmp/x y.dmp\"");
    // As a host delivers it when it starts the tool without a shell: quotes kept.
    EXPECT_EQ(JoinCommandLine({"/SoftName:\"My App\"", "/CommandLine:\"-a \"", "extra"}),
              "/SoftName:\"My App\" /CommandLine:\"-a \" extra");
    EXPECT_EQ(JoinCommandLine({}), "");
    const std::string line = JoinCommandLine({"/CommandLine:--open 'a b.tif'", "/SoftPath:/opt/x"});
    EXPECT_EQ(ReadCommandLineValue(line, kCommandLineKey), "--open 'a b.tif'");
    EXPECT_EQ(ReadCommandLineValue(line, kSoftPathKey), "/opt/x");
}

}  // namespace
}  // namespace crashreport
