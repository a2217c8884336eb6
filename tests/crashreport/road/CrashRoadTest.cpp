// The whole crash road on this machine: a drive server with a report account, a host that
// "crashed" leaving a dump, TzBugReport started on a virtual display, a click on OK; the archive
// arrives in /<software>/<version> on the drive, leaves no copy behind, and the host is started
// again with its command line. Then the roads that used to lose reports: a program folder the
// user may not write to, a second report under the same dump name, a run killed while packing, a
// dump that is gone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <VornelYunInterface.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "YundriveProcess.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;
using testsupport::YundriveProcess;

namespace {

constexpr const char* kUser = "crashreports";
constexpr const char* kPassword = "report-upload-secret";
constexpr const char* kDumpName = "DemoHost(V 3.2.1.0).dmp";
constexpr const char* kArchiveName = "DemoHost(V 3.2.1.0).zip";
constexpr const char* kPartialPrefix = ".tzbugreport-partial-";
// The account's password hashing at the lowest cost the server takes, and a login limit far above
// the 5 s a person at the dialog gets: a sanitizer build on a loaded machine may need seconds
// for one login, and the road is about the report, not about how fast a login is.
constexpr const char* kCheapHash = "--hash-iterations=1000";
constexpr const char* kLoginTimeoutSeconds = "300";
// An unprivileged account for the runs that must not be able to write beside the program.
constexpr const char* kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups --";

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

// Bytes that deflate cannot shrink, so that packing them takes a while.
void WriteNoise(const fs::path& path, std::size_t bytes) {
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 16);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += block.size() * sizeof(block[0])) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), block.size() * sizeof(block[0]));
    }
}

// "<stem> YYYY-MM-DD HH-MM-SS<extension>"
bool IsStampedName(const std::string& name, const std::string& stem, const std::string& extension) {
    const std::string shape = " 0000-00-00 00-00-00";
    if (name.size() != stem.size() + shape.size() + extension.size()) return false;
    if (name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = name[stem.size() + i];
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    return true;
}

class CrashRoad : public ::testing::Test {
protected:
    // One drive for the whole suite: the cloud client reads the drive's key once per process.
    // Each test reports under a software name of its own, so its reports have their own folder.
    static void SetUpTestSuite() {
        if (!OnPath("xvfb-run") || !OnPath("xdotool")) return;
        char pattern[] = "/tmp/crash_road_drive_XXXXXX";
        if (!::mkdtemp(pattern)) return;
        driveRoot_ = pattern;
        const auto init = YundriveProcess::Run({"init", (driveRoot_ / "drive").string()});
        if (init.exitCode != 0) return;
        modulus_ = SettingValue(init.out, "account_rsa_modulus");
        exponent_ = SettingValue(init.out, "account_rsa_exponent");
        const auto add = YundriveProcess::Run({"adduser", (driveRoot_ / "drive").string(), kUser, kCheapHash},
                                              std::string(kPassword) + "\n");
        if (add.exitCode != 0) return;
        server_ =
            new YundriveProcess((driveRoot_ / "drive").string(), (driveRoot_ / "yundrive.log").string());
    }

    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        std::error_code error;
        if (!driveRoot_.empty()) fs::remove_all(driveRoot_, error);
    }

    void SetUp() override {
        if (!OnPath("xvfb-run") || !OnPath("xdotool"))
            GTEST_SKIP() << "xvfb-run and xdotool are needed (scripts/install-deps installs them)";
        ASSERT_NE(server_, nullptr) << "the drive did not start";
        softName_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        char pattern[] = "/tmp/crash_road_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        const std::string url = platform::WideToUtf8(server_->BaseUrl());

        // The tool in a program folder of its own, with its sender configuration.
        program_ = root_ / "program";
        fs::create_directories(program_ / "PluginsConfig" / "TzBugReport");
        fs::copy_file(TZBUGREPORT_PROGRAM, program_ / "TzBugReport");
        fs::create_directories(root_ / "lib");
        fs::copy_file(VORNELYUN_LIBRARY, root_ / "lib" / VORNELYUN_LIBRARY_SONAME);
        std::ofstream(program_ / "PluginsConfig" / "TzBugReport" / "SendYUNPAN.xml")
            << "<?xml version=\"1.0\"?>\n<SendYUNPAN>\n  <ACCOUNT VORNELYUN_ACCOUNT=\"" << url << "\"/>\n"
            << "  <YUNPAN VORNELYUN_YUNPAN=\"" << url << "\"/>\n  <USER_NAME USER_NAME=\"" << kUser
            << "\"/>\n"
            << "  <PASSWORD PASSWORD=\"" << kPassword << "\"/>\n</SendYUNPAN>\n";

        // The host that crashed: a log of its own, and a stand-in that notes its restart. Its
        // folder, the cache's parent and the temporary folder are open to the unprivileged runs.
        host_ = root_ / "host";
        for (const auto& open : {host_, root_ / "home", root_ / "tmp"}) {
            fs::create_directories(open);
            fs::permissions(open, fs::perms::all);
        }
        std::ofstream(host_ / "host.log") << "last words\n";
        restarted_ = host_ / "restarted.txt";
        const fs::path script = host_ / "demohost.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << Quote(restarted_.string() + ".part")
                              << " && mv " << Quote(restarted_.string() + ".part") << " "
                              << Quote(restarted_.string()) << "\n";
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        cache_ = root_ / "home" / "cache" / "TzBugReport";
    }

    void TearDown() override {
        if (root_.empty()) return;
        std::error_code error;
        fs::permissions(program_, fs::perms::owner_all, error);
        fs::remove_all(root_, error);
    }

    // The environment of every run of the tool: the drive's key, and the cache and temporary
    // folders inside the test's folder.
    std::string Environment() const {
        return "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:intercept_strndup=0\" VORNELYUN_SETTINGS=" +
               Quote((root_ / "none.conf").string()) + " VORNELYUN_ACCOUNT_RSA_MODULUS=" + modulus_ +
               " VORNELYUN_ACCOUNT_RSA_EXPONENT=" + exponent_ +
               " VORNELYUN_LOGIN_TIMEOUT=" + kLoginTimeoutSeconds +
               " XDG_CACHE_HOME=" + Quote((root_ / "home" / "cache").string()) +
               " TMPDIR=" + Quote((root_ / "tmp").string()) +
               " LD_LIBRARY_PATH=" + Quote((root_ / "lib").string());
    }

    // Starts the tool for dump on a virtual display, clicks OK (the default button) once its
    // window shows, runs afterClick (a shell snippet that may use $tool) and waits for the tool.
    // Returns the tool's exit status as the shell saw it, or -1.
    int RunTool(const fs::path& dump, const std::string& runAs = "", const std::string& afterClick = "") {
        const std::string tool = runAs + (runAs.empty() ? "" : " ") +
                                 Quote((program_ / "TzBugReport").string()) + " " +
                                 Quote("/SoftName:\"" + softName_ + "\"") + " " +
                                 Quote("/SoftPath:\"" + (host_ / "demohost.sh").string() + "\"") + " " +
                                 Quote("/CommandLine:\"--reopen 'last session'\"") + " " +
                                 Quote("/DmpPath:\"" + dump.string() + "\"") + " " +
                                 Quote("/ExFilePath:\"" + (host_ / "host.log").string() + "\"");
        const fs::path status = root_ / "status.txt";
        fs::remove(status);
        fs::remove(restarted_);
        const std::string session = tool +
                                    " & tool=$!; "
                                    "window=$(timeout 60 xdotool search --sync --onlyvisible --name " +
                                    Quote("错误报告") +
                                    " | head -n1); "
                                    "sleep 0.5; xdotool mousemove --window \"$window\" 404 279 click 1; " +
                                    (afterClick.empty() ? "" : afterClick + "; ") + "wait $tool; echo $? > " +
                                    Quote(status.string());
        // Under the address sanitizer, X's keyboard library hands strndup a counted string that is
        // not terminated where the sanitizer's interceptor looks for the end; the tool's own code
        // is still checked with every other option. The display takes clients without its cookie
        // (-ac), so that a tool run under another account can use it.
        const std::string command = "cd " + Quote(root_.string()) + " && " + Environment() +
                                    " timeout 120 xvfb-run -a -s '-ac -screen 0 1280x1024x24' sh -c " +
                                    Quote(session) + " >> " + Quote((root_ / "tool.log").string()) + " 2>&1";
        std::system(command.c_str());
        const std::string answer = ReadAll(status);
        return answer.empty() ? -1 : std::atoi(answer.c_str());
    }

    // Starts the tool without a dump: it only sweeps and ends.
    void StartWithoutReport() {
        const std::string command = Environment() + " " + Quote((program_ / "TzBugReport").string()) +
                                    " >> " + Quote((root_ / "tool.log").string()) + " 2>&1";
        std::system(command.c_str());
    }

    void WaitForRestart() const {
        for (int i = 0; i < 100 && !fs::exists(restarted_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The drive as the maker reads it.
    struct Drive {
        VornelYunOS os;
        VornelYunFileService files;
        explicit Drive(const std::wstring& url) : os(url), files(url) {}
    };
    std::unique_ptr<Drive> OpenDrive() {
        ::setenv("VORNELYUN_SETTINGS", (root_ / "none.conf").c_str(), 1);
        ::setenv("VORNELYUN_ACCOUNT_RSA_MODULUS", modulus_.c_str(), 1);
        ::setenv("VORNELYUN_ACCOUNT_RSA_EXPONENT", exponent_.c_str(), 1);
        ::setenv("VORNELYUN_LOGIN_TIMEOUT", kLoginTimeoutSeconds, 1);
        auto drive = std::make_unique<Drive>(server_->BaseUrl());
        if (drive->os.Login(platform::Utf8ToWide(kUser), platform::Utf8ToWide(kPassword), L"checker@test") !=
            0)
            return nullptr;
        if (!drive->os.InitYunService(drive->files)) return nullptr;
        return drive;
    }

    // The reports in the version folder (none when it does not exist).
    std::vector<FileNodeInfo> Reports(Drive& drive) {
        std::vector<FileNodeInfo> items;
        FileNodeInfo folder;
        if (drive.files.GetFileInfoByPath(VersionFolder(), folder) != 0) return items;
        EXPECT_EQ(drive.files.GetFileInfoList(folder.id, items), 0);
        std::sort(items.begin(), items.end(),
                  [](const FileNodeInfo& a, const FileNodeInfo& b) { return a.name < b.name; });
        return items;
    }

    // The entries of a report on the drive, in order, with their contents.
    std::vector<std::pair<std::string, std::string>> Entries(Drive& drive, const FileNodeInfo& item) {
        std::vector<std::pair<std::string, std::string>> entries;
        const fs::path copy = root_ / "downloaded.zip";
        fs::remove(copy);
        {
            DownloadYunFileTransfer download(drive.files);  // the file is complete once the transfer is gone
            download.Init(platform::Utf8ToWide(copy.string()), item.url, 60);
            EXPECT_EQ(download.Transfer(), 0);
        }
        EXPECT_EQ(fs::file_size(copy), item.length) << platform::WideToUtf8(item.url);
        int error = 0;
        zip_t* archive = zip_open(copy.c_str(), ZIP_RDONLY, &error);
        if (!archive) return entries;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            std::string content;
            if (zip_file_t* file = zip_fopen_index(archive, i, 0)) {
                char buffer[65536];
                zip_int64_t got = 0;
                while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
                    content.append(buffer, static_cast<size_t>(got));
                zip_fclose(file);
            }
            entries.emplace_back(zip_get_name(archive, i, 0), content);
        }
        zip_close(archive);
        return entries;
    }

    std::string Log() const { return ReadAll(root_ / "tool.log"); }

    std::wstring VersionFolder() const { return L"/" + platform::Utf8ToWide(softName_) + L"/V3.2.1"; }
    std::string DriveLog() const { return ReadAll(driveRoot_ / "yundrive.log"); }

    static fs::path driveRoot_;
    static std::string modulus_, exponent_;
    static YundriveProcess* server_;
    fs::path root_, program_, host_, restarted_, cache_;
    std::string softName_;
};

fs::path CrashRoad::driveRoot_;
std::string CrashRoad::modulus_;
std::string CrashRoad::exponent_;
YundriveProcess* CrashRoad::server_ = nullptr;

TEST_F(CrashRoad, OkUploadsTheReportAndRestartsTheHost) {
    const fs::path dump = host_ / kDumpName;
    std::ofstream(dump) << std::string(200000, 'D');
    EXPECT_EQ(RunTool(dump), 1) << "the tool always answers 1\n" << Log();

    // The host was started again with its command line, split into its words.
    WaitForRestart();
    EXPECT_EQ(ReadAll(restarted_), "--reopen\nlast session\n");

    // The archive is on the drive in /<software>/V3.2.1 and no copy is left beside the tool.
    EXPECT_FALSE(fs::exists(program_ / kArchiveName));
    auto drive = OpenDrive();
    ASSERT_TRUE(drive);
    const auto items = Reports(*drive);
    ASSERT_EQ(items.size(), 1u) << DriveLog();
    EXPECT_EQ(items[0].name, platform::Utf8ToWide(kArchiveName));

    // Its entries: the dump, the host's log, then what the diagnostic collection added.
    const auto entries = Entries(*drive, items[0]);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, kDumpName);
    EXPECT_EQ(entries[1].first, "host.log");
    EXPECT_EQ(entries[2].first, "system.txt");
}

TEST_F(CrashRoad, AProgramFolderTheUserMayNotWriteStillDeliversTheWholeReport) {
    // Root writes wherever it likes, so as root the tool runs under an unprivileged account.
    std::string runAs;
    fs::permissions(program_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() == 0) {
        if (!OnPath("setpriv"))
            GTEST_SKIP() << "running as root, and setpriv is missing to drop to another user";
        runAs = kAsNobody;
        const std::string probe = Environment() + " " + kAsNobody + " " +
                                  Quote((program_ / "TzBugReport").string()) + " >/dev/null 2>&1";
        if (WEXITSTATUS(std::system(probe.c_str())) != 1)
            GTEST_SKIP() << "the tool cannot run under an unprivileged account here (a library it needs is "
                            "not readable to others), so no program folder it may not write to can be made";
    }
    const fs::path dump = host_ / kDumpName;
    std::ofstream(dump) << std::string(200000, 'D');
    fs::permissions(dump, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    EXPECT_EQ(RunTool(dump, runAs), 1) << Log();
    WaitForRestart();
    EXPECT_TRUE(fs::exists(restarted_)) << Log();

    // Nothing could be written beside the program; the cache folder was made private and the
    // archive in it went after the upload.
    EXPECT_EQ(std::distance(fs::directory_iterator(program_), fs::directory_iterator()), 2)
        << "the tool and its configuration only";
    struct stat info = {};
    ASSERT_EQ(::stat(cache_.c_str(), &info), 0) << Log();
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(cache_));

    auto drive = OpenDrive();
    ASSERT_TRUE(drive);
    const auto items = Reports(*drive);
    ASSERT_EQ(items.size(), 1u) << DriveLog();
    EXPECT_EQ(items[0].name, platform::Utf8ToWide(kArchiveName));
    const auto entries = Entries(*drive, items[0]);
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(std::string(kDumpName), std::string(200000, 'D')));
    EXPECT_EQ(entries[1], std::make_pair(std::string("host.log"), std::string("last words\n")));
}

TEST_F(CrashRoad, ASecondReportUnderTheSameDumpNameLandsBesideTheFirst) {
    const fs::path dump = host_ / kDumpName;
    std::ofstream(dump) << "first crash";
    EXPECT_EQ(RunTool(dump), 1) << Log();
    std::ofstream(dump) << "second crash";
    EXPECT_EQ(RunTool(dump), 1) << Log();

    auto drive = OpenDrive();
    ASSERT_TRUE(drive);
    const auto items = Reports(*drive);
    ASSERT_EQ(items.size(), 2u) << DriveLog();
    // "DemoHost(V 3.2.1.0) 2026-12-14 10-31-07.zip" sorts before "DemoHost(V 3.2.1.0).zip".
    const std::string stamped = platform::WideToUtf8(items[0].name);
    EXPECT_TRUE(IsStampedName(stamped, "DemoHost(V 3.2.1.0)", ".zip")) << stamped;
    EXPECT_EQ(items[1].name, platform::Utf8ToWide(kArchiveName));
    EXPECT_EQ(Entries(*drive, items[1]).at(0).second, "first crash") << "the first report is never replaced";
    EXPECT_EQ(Entries(*drive, items[0]).at(0).second, "second crash");
}

TEST_F(CrashRoad, ARunKilledWhilePackingLeavesNothingReadableAndTheNextStartSweepsIt) {
    // Large enough that packing takes a good while on any machine; the run is killed as soon as
    // its partial archive shows.
    const fs::path dump = host_ / kDumpName;
    WriteNoise(dump, std::size_t{160} << 20);
    const std::string killWhenPartial = "for i in $(seq 1 6000); do ls -A " + Quote(program_.string()) +
                                        " | grep -q '^" + kPartialPrefix +
                                        "' && break; sleep 0.01; done; ls -lA " + Quote(program_.string()) +
                                        " > " + Quote((root_ / "seen.txt").string()) + "; kill -KILL $tool";
    EXPECT_EQ(RunTool(dump, "", killWhenPartial), 128 + SIGKILL) << Log();
    ASSERT_NE(ReadAll(root_ / "seen.txt").find(kPartialPrefix), std::string::npos)
        << "the partial archive was never seen\n"
        << ReadAll(root_ / "seen.txt");

    // What the kill left: a partial archive and the scratch folder, none of it open to others,
    // and no archive under the report's own name.
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(program_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name, kArchiveName);
        if (name.rfind(kPartialPrefix, 0) == 0) leftovers.push_back(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(root_ / "tmp"))
        if (entry.path().filename().string().rfind("tzbugreport-", 0) == 0) leftovers.push_back(entry.path());
    ASSERT_GE(leftovers.size(), 2u) << ReadAll(root_ / "seen.txt");
    for (const auto& path : leftovers) {
        struct stat info = {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << path << " is open to others";
    }
    auto drive = OpenDrive();
    ASSERT_TRUE(drive);
    EXPECT_TRUE(Reports(*drive).empty()) << "nothing was sent";

    // A start within the day leaves them (another report may be in the making); once they are
    // older than a day the next start sweeps them.
    StartWithoutReport();
    for (const auto& path : leftovers) EXPECT_TRUE(fs::exists(path)) << path;
    for (const auto& path : leftovers)
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(25));
    StartWithoutReport();
    for (const auto& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path << "\n" << Log();
    EXPECT_TRUE(fs::exists(program_ / "TzBugReport"));
}

TEST_F(CrashRoad, AMissingDumpIsNamedInTheReport) {
    const fs::path dump = host_ / kDumpName;  // never written
    EXPECT_EQ(RunTool(dump), 1) << Log();
    auto drive = OpenDrive();
    ASSERT_TRUE(drive);
    const auto items = Reports(*drive);
    ASSERT_EQ(items.size(), 1u) << DriveLog();
    EXPECT_EQ(items[0].name, platform::Utf8ToWide(kArchiveName));
    const auto entries = Entries(*drive, items[0]);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "missing.txt");
    EXPECT_NE(entries[0].second.find(dump.string()), std::string::npos) << entries[0].second;
    EXPECT_EQ(entries[1].first, "host.log");
    EXPECT_EQ(entries[2].first, "system.txt");
}

}  // namespace
