/*
 * Checks the writers that put a file in place in one step, so a target either gets the complete
 * new content or keeps its old content, with no temporary file left beside it, and JsonString,
 * which must give valid JSON for any bytes. WriteImageAtomically is driven through three image
 * extensions and read back with OpenCV; WriteFileAtomically is made to fail by placing a file
 * where its folder should be. FilesIn counts what is left in a folder after each write.
 */
#include "OutputFile.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <sstream>

#include "JsonRecord.h"
#include "PagecleanTestSupport.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

size_t FilesIn(const fs::path& folder) {
    size_t n = 0;
    // Only regular files are counted, so subfolders do not disturb the check that no temporary
    // file is left.
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
    return n;
}

TEST(PagecleanOutput, WritesImagesByExtensionAndCreatesFolders) {
    TestFolder dir;
    cv::Mat page(20, 30, CV_8UC3, cv::Scalar(10, 200, 30));
    for (const char* name : {"a/p.png", "b/p.tif", "c/p.jpg"}) {
        std::string error;
        // Each name sits in a folder that does not yet exist, so the writer has to create it.
        ASSERT_TRUE(WriteImageAtomically(dir.path / name, page, error)) << error;
        const cv::Mat back = cv::imread((dir.path / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_EQ(back.size(), page.size()) << name;
        // A tolerance of 3 per sample leaves room for JPEG loss on this flat colour; PNG and TIFF
        // should come back exact within it.
        EXPECT_LE(cv::norm(back, page, cv::NORM_INF), 3.0) << name;
        EXPECT_EQ(FilesIn(fs::path(dir.path / name).parent_path()), 1u)
            << "no temporary file left beside " << name;
    }
}

TEST(PagecleanOutput, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TestFolder dir;
    const fs::path target = dir.path / "page.png";
    std::ofstream(target) << "earlier result";
    // A target folder that cannot take the file: the folder is replaced by a file of that name.
    std::string error;
    // target is a regular file, so target/inside.png has a file for a parent folder and cannot be
    // created.
    EXPECT_FALSE(WriteFileAtomically(target / "inside.png", "bytes", error));
    EXPECT_NE(error.find("cannot"), std::string::npos);
    std::stringstream kept;
    kept << std::ifstream(target).rdbuf();
    EXPECT_EQ(kept.str(), "earlier result");
    // The only file left is the earlier one, so the failed write left no temporary behind.
    EXPECT_EQ(FilesIn(dir.path), 1u);
}

TEST(PagecleanJson, StringsStayValidJsonWhateverTheBytes) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\""},
        {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
        {"\xe6\xa1\xa3\xe6\xa1\x88.png", "\"\xe6\xa1\xa3\xe6\xa1\x88.png\""},  // UTF-8 kept
        {"bad\xff"
         "byte",
         "\"bad\\ufffdbyte\""},
        {"cut\xe6\xa1", "\"cut\\ufffd\\ufffd\""},
    };
    // Quotes and backslashes are escaped, control bytes become escapes (the embedded NUL only
    // stays because its string is built with an explicit length of 8), valid UTF-8 passes through,
    // and each invalid or cut-off byte becomes one U+FFFD escape, so two leftover bytes of a cut
    // sequence give two.
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

}  // namespace
}  // namespace pageclean
