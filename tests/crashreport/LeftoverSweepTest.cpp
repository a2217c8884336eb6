// What a killed run leaves: removed at a later start when it is the tool's own and old enough,
// and removed at once when the run is ended by a termination signal.

#include "report/LeftoverSweep.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "CrashReportTestFolder.h"
#include "util/TemporaryFiles.h"

namespace fs = std::filesystem;

namespace crashreport {
namespace {

// Two days back lies past the default age limit used by the first sweep below, while files written
// just now fall inside it.
constexpr auto kTwoDays = std::chrono::hours(48);

// Moves only the modification time back, so the sweep sees an old entry without the test having to
// wait.
void Age(const fs::path& path) { fs::last_write_time(path, fs::last_write_time(path) - kTwoDays); }

TEST(ReportLeftoverSweep, RemovesOnlyTheToolsOwnOldLeftovers) {
    TestFolder dir;
    const fs::path program = dir.path / "program";
    const fs::path cache = dir.path / "cache";
    const fs::path temp = dir.path / "tmp";
    // The program and cache folders go in the folder list and the temp folder is a separate
    // argument, so both kinds of place are searched.
    for (const auto& folder : {program, cache, temp}) fs::create_directories(folder);

    // Each row says what to create, whether to age it and whether the sweep must take it; the four
    // rows marked removed are the count the first sweep must return.
    const struct {
        fs::path path;
        bool folder;
        bool old;
        bool removed;
    } entries[] = {
        {program / ".tzbugreport-partial-Host(V3.2.1.0).zip", false, true, true},
        {program / ".tzbugreport-partial-Host(V3.2.1.0).zip.Xy12Ab", false, true, true},
        {cache / ".tzbugreport-partial-Other(V1.0).zip", false, true, true},
        {temp / "tzbugreport-a1B2c3", true, true, true},
        {program / ".tzbugreport-partial-Young(V1.0).zip", false, false, false},  // a run at work
        {temp / "tzbugreport-young1", true, false, false},
        {program / "Host(V3.2.1.0).zip", false, true, false},  // a whole archive is never swept
        {program / "host.log", false, true, false},
        {temp / "tzbugreport-a-file", false, true, false},  // scratch names are folders
        {program / ".tzbugreport-partial-a-folder", true, true, false},
    };
    for (const auto& e : entries) {
        if (e.folder) {
            // A folder gets a nested file, so only a recursive removal can take it away.
            fs::create_directories(e.path / "inner");
            std::ofstream(e.path / "inner" / "system.txt") << "collected";
            if (e.old) Age(e.path / "inner" / "system.txt");
        } else {
            std::ofstream(e.path) << "bytes";
        }
        // Aging comes after writing, because creating the inner file sets the folder's own time
        // back to now.
        if (e.old) Age(e.path);
    }
    // A link with a partial's name is never followed.
    fs::create_directories(dir.path / "elsewhere");
    std::ofstream(dir.path / "elsewhere" / "keep.txt") << "keep";
    // The link carries a scratch folder's name; after the sweep both the link and the file behind
    // it must still be there.
    fs::create_directory_symlink(dir.path / "elsewhere", temp / "tzbugreport-link00");

    // The empty entry in the folder list must not stop the sweep; the result is the number of
    // entries removed, here the four marked rows.
    EXPECT_EQ(SweepLeftovers({program.string(), "", cache.string()}, temp.string()), 4);
    for (const auto& e : entries) EXPECT_EQ(fs::exists(e.path), !e.removed) << e.path;
    EXPECT_TRUE(fs::is_symlink(temp / "tzbugreport-link00"));
    EXPECT_TRUE(fs::exists(dir.path / "elsewhere" / "keep.txt"));
    // Two hours old is still young for the default limit but older than the one-hour limit passed
    // next, so removing it shows the limit argument decides.
    const fs::path young = program / ".tzbugreport-partial-Young(V1.0).zip";
    fs::last_write_time(young, fs::last_write_time(young) - std::chrono::hours(2));
    EXPECT_EQ(SweepLeftovers({program.string()}, temp.string(), std::chrono::hours(1)), 1)
        << "the age limit is what kept it";
    EXPECT_FALSE(fs::exists(young));
}

TEST(ReportTemporaryFiles, ARegistrationRemovesItsOwnEntriesOnly) {
    TestFolder dir;
    for (const char* name : {".tzbugreport-partial-a.zip", ".tzbugreport-partial-a.zip.Q1w2E3",
                             ".tzbugreport-partial-b.zip", "a.zip"})
        std::ofstream(dir.path / name) << "x";
    {
        // A registration names a folder and a file name; RemoveNow takes that name and the same
        // name with a further suffix, but neither another partial nor the finished archive.
        TemporaryFiles::Registration partial(dir.path.string(), ".tzbugreport-partial-a.zip");
        partial.RemoveNow();
    }
    EXPECT_FALSE(fs::exists(dir.path / ".tzbugreport-partial-a.zip"));
    EXPECT_FALSE(fs::exists(dir.path / ".tzbugreport-partial-a.zip.Q1w2E3"));
    EXPECT_TRUE(fs::exists(dir.path / ".tzbugreport-partial-b.zip"));
    EXPECT_TRUE(fs::exists(dir.path / "a.zip"));

    // A registration that ended takes nothing with it any more.
    std::ofstream(dir.path / ".tzbugreport-partial-a.zip") << "x";
    // The registration ended with its scope, so RemoveAll no longer knows it and the recreated
    // file stays.
    TemporaryFiles::RemoveAll();
    EXPECT_TRUE(fs::exists(dir.path / ".tzbugreport-partial-a.zip"));
}

TEST(ReportTemporaryFiles, ATerminationSignalRemovesWhatIsRegisteredAndStillEndsTheProcess) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TestFolder dir;
        fs::create_directories(dir.path / "tzbugreport-Scr4tc" / "inner");
        std::ofstream(dir.path / "tzbugreport-Scr4tc" / "inner" / "system.txt") << "collected";
        std::ofstream(dir.path / ".tzbugreport-partial-r.zip") << "partial";
        std::ofstream(dir.path / "r.log") << "not registered";
        // The real signal ends only the forked child; the parent checks how the child died and
        // which files remain.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a tool started from a desktop finds them (a background job of a script would
            // find SIGINT ignored, and then it stays ignored).
            std::signal(signal, SIG_DFL);
            // Termination handling is installed first, then both entries are registered, and the
            // signal is raised while both registrations are still alive.
            TemporaryFiles::RemoveOnTermination();
            TemporaryFiles::Registration scratch(dir.path.string(), "tzbugreport-Scr4tc");
            TemporaryFiles::Registration partial(dir.path.string(), ".tzbugreport-partial-r.zip");
            ::raise(signal);
            // The sleep loop only matters if the handler removes files but leaves the process
            // running; _exit(3) would then be a normal exit and fail the WIFSIGNALED check.
            for (int i = 0; i < 600; ++i) ::sleep(1);  // the watcher ends the process long before
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die from the very signal raised, so after cleaning up the handler has to
        // let that signal end the process.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(fs::exists(dir.path / "tzbugreport-Scr4tc")) << signal;
        EXPECT_FALSE(fs::exists(dir.path / ".tzbugreport-partial-r.zip")) << signal;
        // An unregistered file in the same folder shows the cleanup reaches registered names only.
        EXPECT_TRUE(fs::exists(dir.path / "r.log")) << signal;
    }
}

}  // namespace
}  // namespace crashreport
