// Escaping of names and addresses, and the streams transfers read from and write to.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "ScratchFile.h"
#include "VornelYunInterface.h"
#include "internal/CYunEscape.h"

using vornelyun::CYunEscape;

namespace {

std::string ReadAll(InputYunStream& stream, std::size_t chunk) {
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;) {
        const std::size_t n = stream.read(buffer.data(), buffer.size());
        if (n == 0) break;
        out.append(buffer.data(), n);
    }
    return out;
}

}  // namespace

// Each case calls one of the three static functions through a pointer and labels any failure with
// its name. They share the signature wstring(const wstring&), so one table covers all of them.
TEST(Escaping, ExamplesOfTheThreeFunctions) {
    struct Case {
        const char* name;
        std::wstring (*function)(const std::wstring&);
        std::wstring input;
        std::wstring expected;
    };
    // Traced cases: EscapeStr turns "a/b c.txt" into %2F, %20 and %2E and keeps only letters and
    // digits. EscapeUrl copies "dir/sub/" up to the last slash as it is and escapes only "a
    // b.txt". UnEscapeUrl accepts upper- or lower-case hex and joins the UTF-8 bytes back into one
    // wide character. It copies a '%' not followed by two hex digits unchanged.
    const Case cases[] = {
        {"EscapeStr keeps letters and digits only", &CVornelYunFileTransfer::EscapeStr, L"a/b c.txt",
         L"a%2Fb%20c%2Etxt"},
        {"EscapeStr escapes -_~ too", &CVornelYunFileTransfer::EscapeStr, L"A-z_0~9", L"A%2Dz%5F0%7E9"},
        {"EscapeStr writes each UTF-8 byte", &CVornelYunFileTransfer::EscapeStr, L"\u6587\u4ef6",
         L"%E6%96%87%E4%BB%B6"},
        {"EscapeStr of the empty text", &CVornelYunFileTransfer::EscapeStr, L"", L""},
        {"EscapeUrl escapes after the last slash only", &CVornelYunFileTransfer::EscapeUrl,
         L"dir/sub/a b.txt", L"dir/sub/a%20b%2Etxt"},
        {"EscapeUrl keeps a full address", &CVornelYunFileTransfer::EscapeUrl,
         L"http://127.0.0.1:8080/openapi/storage/storageService/download/abc123",
         L"http://127.0.0.1:8080/openapi/storage/storageService/download/abc123"},
        {"EscapeUrl without a slash escapes it all", &CVornelYunFileTransfer::EscapeUrl, L"a b", L"a%20b"},
        {"UnEscapeUrl", &CVornelYunFileTransfer::UnEscapeUrl, L"a%2Fb", L"a/b"},
        {"UnEscapeUrl of lower-case digits and UTF-8", &CVornelYunFileTransfer::UnEscapeUrl, L"%e6%96%87x",
         L"\u6587x"},
        {"UnEscapeUrl keeps a lone percent", &CVornelYunFileTransfer::UnEscapeUrl, L"100% %zz %4",
         L"100% %zz %4"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.function(c.input), c.expected) << c.name;
    // The round trip restores any text.
    const std::wstring text = L"R\u00e9sum\u00e9 2024/\u62a5\u544a #1?.zip";
    // EscapeStr escapes '/', '#', '?' and every non-ASCII character, so UnEscapeUrl must undo
    // every %XX for this mixed text to come back equal.
    EXPECT_EQ(CVornelYunFileTransfer::UnEscapeUrl(CVornelYunFileTransfer::EscapeStr(text)), text);
}

// Unlike EscapeStr, the path-segment escaper keeps letters, digits and "-._~". It escapes '/',
// '?', '#', ' ' and '%' itself, so "../x" keeps its dots but loses the raw slash.
TEST(Escaping, PathSegmentsKeepUnreservedCharactersAndEscapeTheRest) {
    EXPECT_EQ(CYunEscape::EscapePathSegment(L"-1"), L"-1");
    EXPECT_EQ(CYunEscape::EscapePathSegment(L"aZ09-._~"), L"aZ09-._~");
    EXPECT_EQ(CYunEscape::EscapePathSegment(L"../x/y?z#w"), L"..%2Fx%2Fy%3Fz%23w");
    EXPECT_EQ(CYunEscape::EscapePathSegment(L"a b%"), L"a%20b%25");
}

// length() counts only written bytes. string() adds a terminating NUL that length() leaves out.
// Reads advance their own position, independent of the write end.
TEST(MemoryStream, WrittenTextHasItsLengthAndATerminatedView) {
    MemoryStream stream;
    EXPECT_EQ(stream.length(), 0u);
    EXPECT_EQ(stream.write("abc", 3), 3u);
    EXPECT_EQ(stream.length(), 3u);
    const char* text = stream.string();
    ASSERT_NE(text, nullptr);
    // Comparing four bytes checks the terminator after "abc" as well as the text.
    EXPECT_EQ(std::memcmp(text, "abc\0", 4), 0);
    EXPECT_EQ(stream.length(), 3u);
    EXPECT_EQ(stream.string(), text);  // same pointer again

    char buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Asking for 8 bytes with 1 left returns just that 1. The next read returns 0, which callers
    // such as ReadAll take as the end.
    EXPECT_EQ(stream.read(buffer, 8), 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_EQ(stream.read(buffer, 8), 0u);

    // reset() drops the data entirely, so buffer() reports null rather than an empty array.
    stream.reset();
    EXPECT_EQ(stream.length(), 0u);
    EXPECT_EQ(stream.buffer(), nullptr);
}

// The 5000 pieces are 1 to 700 bytes each (1 + i % 700), cycling through the letters. Any byte
// lost or reordered while the buffer grows shows up in the final comparison.
TEST(MemoryStream, LargeWritesInSmallPiecesKeepEveryByte) {
    MemoryStream stream;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string piece(1 + i % 700, static_cast<char>('a' + i % 26));
        ASSERT_EQ(stream.write(piece.data(), piece.size()), piece.size());
        expected += piece;
    }
    ASSERT_EQ(stream.length(), expected.size());
    EXPECT_EQ(std::string(stream.buffer(), stream.length()), expected);
    // No read happened before this one, so ReadAll starts at position 0 and must return all the
    // bytes.
    EXPECT_EQ(ReadAll(stream, 4096), expected);
}

TEST(MemoryStream, WritingOverCallerBytesCopiesThemFirstAndLeavesTheCallersMemoryAlone) {
    const char caller[] = {'x', 'y', 'z'};
    // With false the stream reads the caller's array in place, as the pointer check shows, and
    // does not take it over.
    MemoryStream stream(caller, sizeof caller, false);
    EXPECT_EQ(stream.buffer(), caller);  // read in place
    char first = 0;
    EXPECT_EQ(stream.read(&first, 1), 1u);
    EXPECT_EQ(first, 'x');

    // The first write moves the bytes into the stream's own buffer before appending. The caller's
    // const array is never written.
    EXPECT_EQ(stream.write("12", 2), 2u);
    EXPECT_NE(stream.buffer(), caller);
    EXPECT_EQ(std::string(stream.buffer(), stream.length()), "xyz12");
    EXPECT_EQ(std::string(caller, 3), "xyz");
    EXPECT_EQ(ReadAll(stream, 2), "yz12");  // the read position survived the copy
    EXPECT_STREQ(stream.string(), "xyz12");
}

// With true the stream takes over the new[] array. The test never deletes bytes, so the stream
// alone must free it.
TEST(MemoryStream, OwnedCallerBytesAreTakenOverAndFreed) {
    char* bytes = new char[4]{'d', 'a', 't', 'a'};
    MemoryStream stream(bytes, 4, true);
    EXPECT_STREQ(stream.string(), "data");  // needs the spare byte: copied into its own buffer
    EXPECT_EQ(stream.write("!", 1), 1u);
    EXPECT_EQ(std::string(stream.buffer(), stream.length()), "data!");
    // The sanitizer build reports a leak or a double free here if ownership went wrong.
}

// The traits take (pointer, size, count) and move size*count bytes, so 1×5 and 5×1 each move 5.
// The source trait then hands back all 10 written bytes and 0 once they are used up.
TEST(MemoryStream, TraitsMoveDataForTheHttpClient) {
    MemoryStream stream;
    YunWriteTrait sink = stream.GetOTrait();
    char data[] = "chunk";
    EXPECT_EQ(sink(data, 1, 5), 5u);
    EXPECT_EQ(sink(data, 5, 1), 5u);
    YunReadTrait source = stream.GetITrait();
    char out[16] = {};
    EXPECT_EQ(source(out, 1, 16), 10u);
    EXPECT_EQ(std::string(out, 10), "chunkchunk");
    EXPECT_EQ(source(out, 1, 16), 0u);
}

// Size() reports the whole file length, not the bytes left after the position.
TEST(FileStreams, InputReadsSizeAndNameOfAnOpenFile) {
    ScratchFile file("0123456789");
    IFileStream stream(file.WidePath(), L"rb");
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(std::wstring(stream.Name()), file.WidePath());
    char buffer[4] = {};
    EXPECT_EQ(stream.read(buffer, 4), 4u);
    EXPECT_EQ(stream.Size(), 10);  // measuring keeps the position
    EXPECT_TRUE(stream.Seek(7));
    EXPECT_EQ(ReadAll(stream, 3), "789");
    // Seeking to 11 in a 10-byte file is refused.
    EXPECT_FALSE(stream.Seek(11));
}

// A stream whose file failed to open reports size 0 and moves no bytes in either direction.
TEST(FileStreams, FileThatDoesNotOpenReadsAndWritesNothing) {
    IFileStream in(L"/nonexistent/folder/file.bin", L"rb");
    char buffer[4];
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.Size(), 0);
    EXPECT_EQ(in.read(buffer, 4), 0u);
    OFileStream out(L"/nonexistent/folder/file.bin", L"wb");
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.write("abc", 3), 0u);
    EXPECT_EQ(out.Size(), 0);
}

TEST(FileStreams, OutputTruncatesAndAppendsWhatItIsGiven) {
    ScratchFile file("old content");
    {
        OFileStream out(file.WidePath(), L"wb");
        EXPECT_EQ(out.Size(), 0);
        YunWriteTrait sink = out.GetOTrait();
        char data[] = "new";
        EXPECT_EQ(sink(data, 1, 3), 3u);
        EXPECT_EQ(out.write("er", 2), 2u);
        EXPECT_EQ(out.Size(), 5);
    }
    EXPECT_EQ(file.Read(), "newer");
}
