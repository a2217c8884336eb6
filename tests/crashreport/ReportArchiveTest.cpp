#include "report/ReportArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "CrashReportTestFolder.h"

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
        std::string version = kUnknownVersion;
        ParseSoftVersion(c.name, version);
        EXPECT_EQ(version, c.version) << c.name;
    }
}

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
    const std::string programFolder = (dir.path / "prog").string() + "/";
    std::filesystem::create_directories(programFolder);

    EXPECT_TRUE(PackReportArchive(state, programFolder));
    EXPECT_EQ(state.zipPath, programFolder + "app(V 2.1.0.5).zip");
    EXPECT_EQ(state.softVersion, "V2.1.0");
    EXPECT_EQ(EntryNames(state.zipPath),
              (std::vector<std::string>{"app(V 2.1.0.5).dmp", "a.log", "b.log", "c.txt", "d.txt"}));
}

TEST(ReportArchive, EmptyPiecesAreSkippedAndMissingFilesLeftOut) {
    EXPECT_EQ(SplitFileList("$/c.txt$$/d.txt$"), (std::vector<std::string>{"/c.txt", "/d.txt"}));
    EXPECT_TRUE(SplitFileList("").empty());

    TestFolder dir;
    std::ofstream(dir.path / "crash.dmp") << "dump";
    ReportState state;
    state.dumpPath = (dir.path / "crash.dmp").string();
    state.extraFilePaths = "$" + (dir.path / "gone.log").string();
    EXPECT_FALSE(PackReportArchive(state, dir.path.string()));  // one source missing
    EXPECT_EQ(state.zipPath, (dir.path / "crash.zip").string()) << "a separator is added to the folder";
    EXPECT_EQ(state.softVersion, kUnknownVersion);
    EXPECT_EQ(EntryNames(state.zipPath), std::vector<std::string>{"crash.dmp"});
}

}  // namespace
}  // namespace crashreport
