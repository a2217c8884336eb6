/*
 * Checks how CollectInputs turns command-line arguments (image files, folders, and manifests
 * written as "@path") into an InputListResult of files with their output stems plus one error
 * string per problem, and how SelectShard splits a file list into numbered parts. Each test builds
 * its files inside a fresh TestFolder, so paths are real and the filesystem is the only input. The
 * placeholder files hold a single byte and are not decodable images, so collection is judged on
 * names and extensions alone. Output stems have no extension and use "/" between folder levels,
 * and the tests check that they are never shared.
 */
#include "InputList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "PagecleanTestSupport.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

// Parent folders are created first so a test can place a file at any depth in one call.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// a.TIF sorts ahead of b.png and is still taken despite its upper-case extension, notes.txt is
// left out, and the file in sub keeps its folder in the stem.
TEST(PagecleanInputs, FoldersGiveTheirImagesSortedWithSubFoldersInTheOutputName) {
    TestFolder dir;
    Touch(dir.path / "box" / "b.png");
    Touch(dir.path / "box" / "a.TIF");
    Touch(dir.path / "box" / "notes.txt");
    Touch(dir.path / "box" / "sub" / "c.jpg");
    const InputListResult result = CollectInputs({(dir.path / "box").string()});
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0].outputStem, "a");
    EXPECT_EQ(result.files[1].outputStem, "b");
    EXPECT_EQ(result.files[2].outputStem, "sub/c");
}

TEST(PagecleanInputs, ManifestsReadRelativeToTheirFolderAndSkipComments) {
    TestFolder dir;
    Touch(dir.path / "m" / "one.png");
    Touch(dir.path / "two.png");
    // The manifest holds a comment line, a blank line, and a line padded with spaces and ending in
    // CR; "../two.png" is resolved from the manifest's own folder m, not from the working folder.
    std::ofstream(dir.path / "m" / "list.txt") << "# pages of box 7\none.png\n\n  ../two.png  \r\n";
    const InputListResult result = CollectInputs({"@" + (dir.path / "m" / "list.txt").string()});
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(fs::path(result.files[0].path).filename(), "one.png");
    EXPECT_EQ(fs::path(result.files[1].path).filename(), "two.png");
}

// Regression: a manifest that named itself was read again for each mention down to the depth
// limit, so three mentions took 3^9 reads (a hang) and listed its page thousands of times.
TEST(PagecleanInputs, AManifestThatNamesItselfIsReadOnce) {
    TestFolder dir;
    Touch(dir.path / "one.png");
    // list.txt names itself three times, once spelled "./list.txt", and is reached through
    // outer.txt; each self-mention must give one error and add nothing, so the page is listed
    // once.
    std::ofstream(dir.path / "list.txt") << "one.png\n@list.txt\n@./list.txt\n@list.txt\n";
    std::ofstream(dir.path / "outer.txt") << "@list.txt\n";
    const InputListResult result = CollectInputs({"@" + (dir.path / "outer.txt").string()});
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].outputStem, "one");
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_NE(result.errors[0].find("names itself"), std::string::npos) << result.errors[0];
}

TEST(PagecleanInputs, RepeatedNamesGetTheirOwnOutputs) {
    TestFolder dir;
    Touch(dir.path / "x" / "p.png");
    Touch(dir.path / "y" / "p.png");
    // p~2.png already carries the kind of name that could be handed to the second p.png, so the
    // stem chosen for that one must not clash with it.
    Touch(dir.path / "p~2.png");
    const InputListResult result =
        CollectInputs({(dir.path / "x" / "p.png").string(), (dir.path / "y" / "p.png").string(),
                       (dir.path / "p~2.png").string()});
    ASSERT_EQ(result.files.size(), 3u);
    std::set<std::string> stems;
    for (const auto& f : result.files) stems.insert(f.outputStem);
    EXPECT_EQ(stems.size(), 3u) << "every input needs its own output name";
    // The first p.png keeps the plain stem; the test does not fix what the second one gets beyond
    // being distinct.
    EXPECT_EQ(result.files[0].outputStem, "p");
    EXPECT_EQ(result.files[2].outputStem, "p~2") << "a later file keeps its own name";
}

TEST(PagecleanInputs, MissingArgumentsAndEmptyFoldersAreReported) {
    TestFolder dir;
    fs::create_directories(dir.path / "empty");
    // A missing file, a folder with no images and a missing manifest each give exactly one error.
    const InputListResult result =
        CollectInputs({(dir.path / "nothing.png").string(), (dir.path / "empty").string(),
                       "@" + (dir.path / "no.txt").string()});
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(result.errors.size(), 3u);
}

TEST(PagecleanInputs, ShardsCoverTheListExactlyOnce) {
    std::vector<InputFile> files;
    // Path and stem are the same string here so shards can be checked by path; the third field is
    // left empty.
    for (int i = 0; i < 10; ++i) files.push_back({"f" + std::to_string(i), "f" + std::to_string(i), ""});
    std::multiset<std::string> seen;
    for (int k = 1; k <= 3; ++k)
        for (const auto& f : SelectShard(files, k, 3)) seen.insert(f.path);
    EXPECT_EQ(seen.size(), files.size());
    for (const auto& f : files) EXPECT_EQ(seen.count(f.path), 1u) << f.path;
    EXPECT_EQ(SelectShard(files, 1, 1).size(), files.size());
    // A shard number past the count gives an empty list, and with 20 shards of 10 files shard 2
    // still holds one file.
    EXPECT_TRUE(SelectShard(files, 4, 3).empty());
    EXPECT_EQ(SelectShard(files, 2, 20).size(), 1u);
}

}  // namespace
}  // namespace pageclean
