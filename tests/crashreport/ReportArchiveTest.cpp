/*
 * Checks the report archive builder: the version read from the dump's file name, the order and
 * names of the zip's entries, the placeholder entry written when the dump cannot be stored, the
 * file mode of the output, and what an unusable target folder leaves behind. PackReportArchive
 * takes a ReportState with dumpPath and a '$'-separated extraFilePaths, fills zipPath and
 * softVersion, and returns false when a source could not be stored, even when a sendable archive
 * was still written. Helpers read the archive back through libzip, so each test checks the real
 * file and not just the return value.
 */
#include "report/ReportArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CrashReportTestFolder.h"
#include "util/ZipArchiveWriter.h"

namespace crashreport {
namespace {

TEST(ReportArchive, VersionComesFromTheDumpName) {
    const struct {
        const char* name;
        const char* version;
    } cases[] = {
        {"app(V 2.1.0.5)", "V2.1.0"},
        {"x(1,2)", "1"},
        {"x(abc)", "abc"},
        {"x(1.2,3)", "1"},
        {"app", kUnknownVersion},
        {"app(2.1", kUnknownVersion},
        {"a)b(1.0)", "1"},
        {"x( 1 2 .3)", "12"},
    };
    for (const auto& c : cases) {
        // Starts from the unknown marker, which the names without a closed parenthesis expect to
        // get back.
        std::string version = kUnknownVersion;
        ParseSoftVersion(c.name, version);
        EXPECT_EQ(version, c.version) << c.name;
    }
}

// Lists entry names in archive order; an archive that will not open gives an empty list, so the
// comparison fails instead of crashing.
std::vector<std::string> EntryNames(const std::string& archivePath) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.push_back(zip_get_name(archive, i, 0));
    zip_close(archive);
    return names;
}

TEST(ReportArchive, HoldsTheDumpThenTheExtraFilesUnderTheirNames) {
    TestFolder dir;
    for (const char* name : {"app(V 2.1.0.5).dmp", "a.log", "b.log", "c.txt", "d.txt"})
        std::ofstream(dir.path / name) << name;
    ReportState state;
    state.dumpPath = (dir.path / "app(V 2.1.0.5).dmp").string();
    state.extraFilePaths = (dir.path / "a.log").string() + "$" + (dir.path / "b.log").string() + "$" +
                           (dir.path / "c.txt").string() + "$" + (dir.path / "d.txt").string();
    // The folder here ends in a separator; a later test passes one without it and expects the same
    // kind of path.
    const std::string programFolder = (dir.path / "prog").string() + "/";
    std::filesystem::create_directories(programFolder);

    EXPECT_TRUE(PackReportArchive(state, programFolder));
    EXPECT_EQ(state.zipPath, programFolder + "app(V 2.1.0.5).zip");
    EXPECT_EQ(state.softVersion, "V2.1.0");
    // The dump comes first, then the extras in list order, each stored under its bare file name.
    EXPECT_EQ(EntryNames(state.zipPath),
              (std::vector<std::string>{"app(V 2.1.0.5).dmp", "a.log", "b.log", "c.txt", "d.txt"}));
}

TEST(ReportArchive, EmptyPiecesAreSkippedAndMissingFilesLeftOut) {
    // Leading, trailing and doubled '$' give empty pieces, which are dropped instead of becoming
    // empty paths.
    EXPECT_EQ(SplitFileList("$/c.txt$$/d.txt$"), (std::vector<std::string>{"/c.txt", "/d.txt"}));
    EXPECT_TRUE(SplitFileList("").empty());

    TestFolder dir;
    std::ofstream(dir.path / "crash.dmp") << "dump";
    ReportState state;
    state.dumpPath = (dir.path / "crash.dmp").string();
    state.extraFilePaths = "$" + (dir.path / "gone.log").string();
    // False because the log is missing, yet the archive is still written with the dump alone.
    EXPECT_FALSE(PackReportArchive(state, dir.path.string()));  // one source missing
    EXPECT_EQ(state.zipPath, (dir.path / "crash.zip").string()) << "a separator is added to the folder";
    EXPECT_EQ(state.softVersion, kUnknownVersion);
    EXPECT_EQ(EntryNames(state.zipPath), std::vector<std::string>{"crash.dmp"});
}

// Gives the entry's whole content, or a marker text when the archive or the entry is missing, so a
// failed check shows which read went wrong.
std::string EntryText(const std::string& archivePath, const std::string& entry) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive) return "(no archive)";
    std::string text;
    if (zip_file_t* file = zip_fopen(archive, entry.c_str(), 0)) {
        char buffer[4096];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        zip_fclose(file);
    } else {
        text = "(no entry)";
    }
    zip_close(archive);
    return text;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A missing path and a folder that bears the dump's name both lead to the placeholder entry in
// place of the dump.
TEST(ReportArchive, AMissingOrUnreadableDumpIsNamedInMissingTxt) {
    TestFolder dir;
    std::ofstream(dir.path / "host.log") << "last words";
    std::filesystem::create_directories(dir.path / "a folder.dmp");
    const struct {
        const char* name;
        std::string dump;
    } cases[] = {
        {"missing", (dir.path / "Host(V3.2.1.0).dmp").string()},
        {"a folder, not a file", (dir.path / "a folder.dmp").string()},
    };
    for (const auto& c : cases) {
        const std::filesystem::path out = dir.path / "out";
        std::filesystem::create_directories(out);
        ReportState state;
        state.dumpPath = c.dump;
        state.extraFilePaths = (dir.path / "host.log").string();
        EXPECT_FALSE(PackReportArchive(state, out.string())) << c.name << ": the dump was not stored";
        ASSERT_FALSE(state.zipPath.empty()) << c.name << ": the rest of the report is still sent";
        EXPECT_EQ(EntryNames(state.zipPath), (std::vector<std::string>{kMissingDumpEntry, "host.log"}))
            << c.name;
        const std::string text = EntryText(state.zipPath, kMissingDumpEntry);
        EXPECT_NE(text.find(c.dump), std::string::npos) << c.name << ": " << text;
        // The placeholder names the dump path and is exactly what MissingDumpText builds for it.
        EXPECT_EQ(text, MissingDumpText(c.dump));
        EXPECT_EQ(EntryText(state.zipPath, "host.log"), "last words");
        // The output folder is removed between cases, so each case starts without the previous
        // archive.
        std::filesystem::remove_all(out);
    }
}

TEST(ReportArchive, IsReadableByItsOwnerAloneAndLeavesNoPartialBehind) {
    TestFolder dir;
    std::ofstream(dir.path / "crash.dmp") << "dump";
    const std::filesystem::path out = dir.path / "out";
    std::filesystem::create_directories(out);
    // With umask 0, a file created with open default modes would be readable by everyone, so the
    // 0600 check shows the builder sets the mode itself.
    const mode_t previous = ::umask(0);  // the most open umask a starter could hand down
    ReportState state;
    state.dumpPath = (dir.path / "crash.dmp").string();
    const bool complete = PackReportArchive(state, out.string());
    ::umask(previous);
    EXPECT_TRUE(complete);
    ASSERT_EQ(state.zipPath, (out / "crash.zip").string());
    // Only the finished archive is in the folder: no hidden partial file is left beside it.
    EXPECT_EQ(FolderNames(out), std::vector<std::string>{"crash.zip"});
    struct stat info = {};
    ASSERT_EQ(::stat(state.zipPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(::umask(previous), previous) << "the umask is given back";
}

TEST(ReportArchive, AFolderThatTakesNoArchiveLeavesNoPathAndNothingBehind) {
    TestFolder dir;
    std::ofstream(dir.path / "crash.dmp") << "dump";
    std::ofstream(dir.path / "a file") << "not a folder";
    for (const std::string& folder :
         {(dir.path / "a file").string(), (dir.path / "no such folder").string()}) {
        ReportState state;
        state.dumpPath = (dir.path / "crash.dmp").string();
        EXPECT_FALSE(PackReportArchive(state, folder)) << folder;
        EXPECT_TRUE(state.zipPath.empty()) << folder << ": nothing to send";
    }
    // Neither a partial nor an archive was left next to the dump by either attempt.
    EXPECT_EQ(FolderNames(dir.path), (std::vector<std::string>{"a file", "crash.dmp"}));
}

// The partial name puts ".tzbugreport-partial-" before the file name in the same folder; these are
// the names the leftover sweep looks for.
TEST(ReportArchive, PartialNameIsHiddenBesideTheArchive) {
    EXPECT_EQ(ZipArchiveWriter::PartialPathOf("/opt/host/Host(V3.2).zip"),
              "/opt/host/.tzbugreport-partial-Host(V3.2).zip");
    EXPECT_EQ(ZipArchiveWriter::PartialPathOf("r.zip"), ".tzbugreport-partial-r.zip");
}

}  // namespace
}  // namespace crashreport
