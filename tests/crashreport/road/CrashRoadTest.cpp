// The whole crash road on this machine: a drive server with a report account, a host that
// "crashed" leaving a dump, TzBugReport started on a virtual display, a click on OK; the archive
// arrives in /<software>/<version> on the drive, leaves no copy behind, and the host is started
// again with its command line.

#include <gtest/gtest.h>
#include <zip.h>

#include <VornelYunInterface.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "YundriveProcess.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;
using testsupport::YundriveProcess;

namespace {

constexpr const char* kUser = "crashreports";
constexpr const char* kPassword = "report-upload-secret";

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

std::string SettingValue(const std::string& text, const std::string& key) {
    const auto at = text.find(key + " = ");
    if (at == std::string::npos) return {};
    const auto start = at + key.size() + 3;
    return text.substr(start, text.find('\n', start) - start);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CrashRoad, OkUploadsTheReportAndRestartsTheHost) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool are needed (scripts/install-deps installs them)";
    char pattern[] = "/tmp/crash_road_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;

    // The drive and its report account.
    const auto init = YundriveProcess::Run({"init", (root / "drive").string()});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    const std::string modulus = SettingValue(init.out, "account_rsa_modulus");
    const std::string exponent = SettingValue(init.out, "account_rsa_exponent");
    const auto add =
        YundriveProcess::Run({"adduser", (root / "drive").string(), kUser}, std::string(kPassword) + "\n");
    ASSERT_EQ(add.exitCode, 0) << add.err;
    YundriveProcess server((root / "drive").string(), (root / "yundrive.log").string());
    const std::string url = platform::WideToUtf8(server.BaseUrl());

    // The tool in a program folder of its own, with its sender configuration.
    const fs::path program = root / "program";
    fs::create_directories(program / "PluginsConfig" / "TzBugReport");
    fs::copy_file(TZBUGREPORT_PROGRAM, program / "TzBugReport");
    std::ofstream(program / "PluginsConfig" / "TzBugReport" / "SendYUNPAN.xml")
        << "<?xml version=\"1.0\"?>\n<SendYUNPAN>\n  <ACCOUNT VORNELYUN_ACCOUNT=\"" << url << "\"/>\n"
        << "  <YUNPAN VORNELYUN_YUNPAN=\"" << url << "\"/>\n  <USER_NAME USER_NAME=\"" << kUser << "\"/>\n"
        << "  <PASSWORD PASSWORD=\"" << kPassword << "\"/>\n</SendYUNPAN>\n";

    // The host that crashed: its dump, a log of its own, and a stand-in that notes its restart.
    fs::create_directories(root / "host");
    const fs::path dump = root / "host" / "DemoHost(V 3.2.1.0).dmp";
    std::ofstream(dump) << std::string(200000, 'D');
    std::ofstream(root / "host" / "host.log") << "last words\n";
    const fs::path restarted = root / "host" / "restarted.txt";
    const fs::path host = root / "host" / "demohost.sh";
    std::ofstream(host) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << Quote(restarted.string() + ".part")
                        << " && mv " << Quote(restarted.string() + ".part") << " "
                        << Quote(restarted.string()) << "\n";
    fs::permissions(host, fs::perms::owner_all);

    // Start the tool on a virtual display and click OK (the default button) once its window shows.
    const std::string tool = Quote((program / "TzBugReport").string()) + " " +
                             Quote("/SoftName:\"DemoHost\"") + " " +
                             Quote("/SoftPath:\"" + host.string() + "\"") + " " +
                             Quote("/CommandLine:\"--reopen 'last session'\"") + " " +
                             Quote("/DmpPath:\"" + dump.string() + "\"") + " " +
                             Quote("/ExFilePath:\"" + (root / "host" / "host.log").string() + "\"");
    const std::string session =
        tool +
        " & tool=$!; "
        "window=$(timeout 60 xdotool search --sync --onlyvisible --name " +
        Quote("错误报告") +
        " | head -n1); "
        "sleep 0.5; xdotool mousemove --window \"$window\" 404 279 click 1; wait $tool; echo $? > " +
        Quote((root / "status.txt").string());
    // Under the address sanitizer, X's keyboard library hands strndup a counted string that is not
    // terminated where the sanitizer's interceptor looks for the end; the tool's own code is still
    // checked with every other option.
    const std::string command =
        "cd " + Quote(root.string()) +
        " && ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:intercept_strndup=0\" VORNELYUN_SETTINGS=" +
        Quote((root / "none.conf").string()) + " VORNELYUN_ACCOUNT_RSA_MODULUS=" + modulus +
        " VORNELYUN_ACCOUNT_RSA_EXPONENT=" + exponent + " timeout 120 xvfb-run -a sh -c " + Quote(session) +
        " > " + Quote((root / "tool.log").string()) + " 2>&1";
    std::system(command.c_str());
    EXPECT_EQ(ReadAll(root / "status.txt"), "1\n") << "the tool always answers 1\n"
                                                   << ReadAll(root / "tool.log");

    // The host was started again with its command line, split into its words.
    for (int i = 0; i < 100 && !fs::exists(restarted); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadAll(restarted), "--reopen\nlast session\n");

    // The archive is on the drive in /DemoHost/V3.2.1 and no copy is left beside the tool.
    EXPECT_FALSE(fs::exists(program / "DemoHost(V 3.2.1.0).zip"));
    ::setenv("VORNELYUN_SETTINGS", (root / "none.conf").c_str(), 1);
    ::setenv("VORNELYUN_ACCOUNT_RSA_MODULUS", modulus.c_str(), 1);
    ::setenv("VORNELYUN_ACCOUNT_RSA_EXPONENT", exponent.c_str(), 1);
    VornelYunOS os(server.BaseUrl());
    ASSERT_EQ(os.Login(platform::Utf8ToWide(kUser), platform::Utf8ToWide(kPassword), L"checker@test"), 0);
    VornelYunFileService files(server.BaseUrl());
    ASSERT_TRUE(os.InitYunService(files));
    FileNodeInfo folder;
    ASSERT_EQ(files.GetFileInfoByPath(L"/DemoHost/V3.2.1", folder), 0) << ReadAll(root / "yundrive.log");
    std::vector<FileNodeInfo> items;
    ASSERT_EQ(files.GetFileInfoList(folder.id, items), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, L"DemoHost(V 3.2.1.0).zip");

    // Its entries: the dump, the host's log, then what the diagnostic collection added.
    const fs::path copy = root / "downloaded.zip";
    {
        DownloadYunFileTransfer download(files);  // the file is complete once the transfer is gone
        download.Init(platform::Utf8ToWide(copy.string()), items[0].url, 60);
        ASSERT_EQ(download.Transfer(), 0);
    }
    ASSERT_EQ(fs::file_size(copy), items[0].length) << platform::WideToUtf8(items[0].url);
    int error = 0;
    zip_t* archive = zip_open(copy.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.push_back(zip_get_name(archive, i, 0));
    zip_close(archive);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "DemoHost(V 3.2.1.0).dmp");
    EXPECT_EQ(names[1], "host.log");
    EXPECT_EQ(names[2], "system.txt");

    server.Stop();
    fs::remove_all(root);
}

}  // namespace
