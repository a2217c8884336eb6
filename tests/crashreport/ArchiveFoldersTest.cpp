// Where the report archive goes: the program's folder when it takes the file, else the user's
// cache folder, made private on the way.

#include "report/ArchiveFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "CrashReportTestFolder.h"
#include "EnvironmentValue.h"
#include "report/ReportArchive.h"

namespace fs = std::filesystem;

namespace crashreport {
namespace {

mode_t ModeOf(const fs::path& path) {
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(ReportArchiveFolders, CacheFolderFollowsTheBaseDirectoryRules) {
    const struct {
        const char* name;
        std::optional<std::string> cache;
        std::optional<std::string> home;
        std::string folder;
    } cases[] = {
        {"XDG_CACHE_HOME set", "/var/cache/u", "/home/u", "/var/cache/u/TzBugReport"},
        {"XDG_CACHE_HOME unset", std::nullopt, "/home/u", "/home/u/.cache/TzBugReport"},
        {"XDG_CACHE_HOME empty", "", "/home/u", "/home/u/.cache/TzBugReport"},
        {"XDG_CACHE_HOME relative: ignored", "cache", "/home/u", "/home/u/.cache/TzBugReport"},
        {"neither", std::nullopt, std::nullopt, ""},
        {"relative HOME", std::nullopt, "home/u", ""},
    };
    for (const auto& c : cases) {
        EnvironmentValue cache("XDG_CACHE_HOME", c.cache);
        EnvironmentValue home("HOME", c.home);
        EXPECT_EQ(UserCacheFolder(), c.folder) << c.name;
    }
}

TEST(ReportArchiveFolders, APrivateFolderIsMadeOrTightenedAndNeverAnythingElse) {
    TestFolder dir;
    // Missing, with a missing parent: both made, owner only.
    const fs::path made = dir.path / "cache" / "TzBugReport";
    EXPECT_TRUE(MakePrivateFolder(made.string()));
    EXPECT_EQ(ModeOf(dir.path / "cache"), 0700u);
    EXPECT_EQ(ModeOf(made), 0700u);
    // Present and open to all: tightened.
    const fs::path open = dir.path / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    EXPECT_TRUE(MakePrivateFolder(open.string()));
    EXPECT_EQ(ModeOf(open), 0700u);
    // Not a folder, a link to one, relative: refused, and left as they were.
    std::ofstream(dir.path / "file") << "x";
    fs::create_directory_symlink(open, dir.path / "link");
    EXPECT_FALSE(MakePrivateFolder((dir.path / "file").string()));
    EXPECT_FALSE(MakePrivateFolder((dir.path / "link").string()));
    EXPECT_FALSE(MakePrivateFolder("relative/TzBugReport"));
    EXPECT_TRUE(fs::is_regular_file(dir.path / "file"));
    EXPECT_FALSE(fs::exists("relative"));
}

// A program folder that takes no file: one that is not a folder at all (this holds for root as
// well), and for other users one without write permission.
TEST(ReportArchiveFolders, AnArchiveTheProgramFolderCannotTakeGoesToThePrivateCache) {
    TestFolder dir;
    std::ofstream(dir.path / "Host(V3.2.1.0).dmp") << "dump bytes";
    std::ofstream(dir.path / "not a folder") << "x";
    fs::create_directories(dir.path / "read-only");
    fs::permissions(dir.path / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> programFolders = {(dir.path / "not a folder").string()};
    if (::geteuid() != 0) programFolders.push_back((dir.path / "read-only").string());
    for (const auto& program : programFolders) {
        const fs::path cache = dir.path / "home" / ".cache" / "TzBugReport";
        ReportState state;
        state.dumpPath = (dir.path / "Host(V3.2.1.0).dmp").string();
        EXPECT_TRUE(PackReportArchive(state, program, cache.string())) << program;
        EXPECT_EQ(state.zipPath, (cache / "Host(V3.2.1.0).zip").string()) << program;
        EXPECT_GT(fs::file_size(state.zipPath), fs::file_size(state.dumpPath))
            << program << ": not an empty file";
        EXPECT_EQ(ModeOf(cache), 0700u);
        EXPECT_EQ(ModeOf(state.zipPath), 0600u);
        fs::remove_all(dir.path / "home");
    }
    fs::permissions(dir.path / "read-only", fs::perms::owner_all);

    // A writable program folder keeps the archive, and no cache folder is made.
    ReportState state;
    state.dumpPath = (dir.path / "Host(V3.2.1.0).dmp").string();
    const fs::path program = dir.path / "program";
    fs::create_directories(program);
    EXPECT_TRUE(PackReportArchive(state, program.string(), (dir.path / "cache").string()));
    EXPECT_EQ(state.zipPath, (program / "Host(V3.2.1.0).zip").string());
    EXPECT_FALSE(fs::exists(dir.path / "cache"));

    // Neither takes it: no archive, nothing to send.
    ReportState lost;
    lost.dumpPath = state.dumpPath;
    EXPECT_FALSE(PackReportArchive(lost, (dir.path / "not a folder").string(),
                                   (dir.path / "not a folder" / "cache").string()));
    EXPECT_TRUE(lost.zipPath.empty());
}

}  // namespace
}  // namespace crashreport
