// Cleaned pages keep what their input had: depth, compression, colour, resolution and page
// order. Fixtures are written here with the codec libraries directly and read back the same
// way, so the checks do not lean on pageclean's own reader.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

#include "ImageEncoder.h"
#include "PageFormat.h"
#include "PagecleanTestSupport.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

// A small page: a black border on the left for --borders to whiten, and text-like blocks that
// must come through unchanged.
cv::Mat BorderedPage(int rows, int cols, int seed) {
    // White page with a 30-column black border on the left; the blocks are 10 by 14 on a 16 by 28
    // grid and each is drawn with a 3-in-4 chance, since uniform(0, 4) gives 0 to 3.
    cv::Mat page(rows, cols, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(0, 0, 30, rows)).setTo(0);
    cv::RNG random(static_cast<uint64_t>(seed));
    // The loop bounds keep every block inside TextArea: for 400 rows the last block starts at y =
    // 340 and ends at 354, below rows - 40 = 360.
    for (int y = 60; y + 14 < rows - 40; y += 28)
        for (int x = 80; x + 10 < cols - 40; x += 16)
            if (random.uniform(0, 4) > 0) page(cv::Rect(x, y, 10, 14)).setTo(0);
    return page;
}

// Starts 50 columns right of the border and ends 40 columns in from the right and bottom edges, so
// it holds every block and no border pixel.
cv::Rect TextArea(const cv::Mat& page) { return cv::Rect(80, 60, page.cols - 120, page.rows - 100); }

// --- TIFF written and read with libtiff -------------------------------------------------------

struct TiffPage {
    cv::Mat image;  // 0/255 for one-bit pages
    bool bilevel = true;
    uint16_t compression = COMPRESSION_CCITTFAX4;
    // The two resolutions differ so that an output with x and y swapped fails.
    float xResolution = 300.0f;
    float yResolution = 150.0f;
    uint16_t unit = RESUNIT_INCH;
};

// Writes each page as its own TIFF directory, in vector order, with the whole page in one strip.
void WriteTiff(const fs::path& path, const std::vector<TiffPage>& pages) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    for (const auto& page : pages) {
        const cv::Mat& image = page.image;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.cols));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.rows));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(page.bilevel ? 1 : 8));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
        // With MINISBLACK a set bit means white, which is why samples of 128 and above set their
        // bit below.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.rows));
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.xResolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.yResolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.unit);
        // One-bit rows pack 8 pixels per byte, rounded up: 300 columns need 38 bytes.
        std::vector<unsigned char> row(page.bilevel ? (image.cols + 7) / 8 : image.cols);
        for (int y = 0; y < image.rows; ++y) {
            const unsigned char* in = image.ptr<unsigned char>(y);
            if (page.bilevel) {
                std::fill(row.begin(), row.end(), 0);
                for (int x = 0; x < image.cols; ++x)
                    if (in[x] >= 128) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            } else {
                std::copy(in, in + image.cols, row.begin());
            }
            ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0), 1);
        }
        // Closes the current page so the next loop pass starts a new directory.
        ASSERT_TRUE(TIFFWriteDirectory(tiff));
    }
    TIFFClose(tiff);
}

struct TiffFacts {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, compression = 0, unit = 0;
    float xResolution = 0.0f, yResolution = 0.0f;
};

// Gives one entry per directory in file order, or an empty vector when the file cannot be opened.
std::vector<TiffFacts> ReadTiffFacts(const fs::path& path) {
    std::vector<TiffFacts> pages;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return pages;
    do {
        TiffFacts f;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
        // The defaulted reads fill in the values the TIFF standard assumes when a tag is absent;
        // resolution has no default and stays 0 when missing.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &f.compression);
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &f.xResolution);
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &f.yResolution);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &f.unit);
        pages.push_back(f);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// --- PNG and JPEG headers, read from the bytes ----------------------------------------------

uint32_t BigEndian(const std::string& bytes, size_t at) {
    // Reads four bytes from at onward as a big-endian number; the caller must leave at least four
    // bytes from at.
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

std::string BigEndianBytes(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

struct PngFacts {
    int bitDepth = 0, colourType = -1;
    uint32_t xPerUnit = 0, yPerUnit = 0;
    int unit = -1;  // -1: no pHYs chunk
};

// Walks chunks from offset 8, past the signature; each chunk is a 4-byte length, 4-byte type, its
// data and a 4-byte CRC, hence the step of 12 plus length. The walk stops once fewer than 12 bytes
// remain.
PngFacts ReadPngFacts(const std::string& bytes) {
    PngFacts facts;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = BigEndian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR") {
            // IHDR data starts at at + 8 with width and height of 4 bytes each, so bit depth is at
            // +16 and colour type at +17.
            facts.bitDepth = static_cast<unsigned char>(bytes[at + 16]);
            facts.colourType = static_cast<unsigned char>(bytes[at + 17]);
        } else if (type == "pHYs") {
            facts.xPerUnit = BigEndian(bytes, at + 8);
            facts.yPerUnit = BigEndian(bytes, at + 12);
            // pHYs data is x per unit, y per unit, then the unit byte, where 1 means metre.
            facts.unit = static_cast<unsigned char>(bytes[at + 16]);
        }
        at += 12 + length;
    }
    return facts;
}

// An OpenCV-encoded PNG with a pHYs chunk put after its header.
std::string PngWithResolution(const cv::Mat& image, bool bilevel, uint32_t xPerMetre, uint32_t yPerMetre) {
    std::vector<uchar> encoded;
    cv::imencode(".png", image, encoded, {cv::IMWRITE_PNG_BILEVEL, bilevel ? 1 : 0});
    std::string bytes(encoded.begin(), encoded.end());
    // The chunk data is 9 bytes, two 4-byte densities and a unit of 1 for metres; the CRC is taken
    // over the type and data only, which is why the length is prefixed afterwards.
    std::string chunk = "pHYs" + BigEndianBytes(xPerMetre) + BigEndianBytes(yPerMetre) + std::string(1, '\1');
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
    chunk = BigEndianBytes(9) + chunk + BigEndianBytes(static_cast<uint32_t>(crc));
    // 8 signature bytes plus IHDR's 12 bytes of framing and its data length; pHYs goes straight
    // after IHDR so it precedes the image data.
    const size_t afterHeader = 8 + 12 + BigEndian(bytes, 8);
    return bytes.insert(afterHeader, chunk);
}

struct JfifFacts {
    int unit = -1, x = 0, y = 0, components = 0;
};

JfifFacts ReadJfifFacts(const std::string& bytes) {
    JfifFacts facts;
    // Assumes the JFIF APP0 segment comes straight after the start marker: identifier at 6, unit
    // at 13, X density at 14 and 15, Y density at 16 and 17.
    if (bytes.size() > 20 && bytes.compare(6, 5, std::string("JFIF\0", 5)) == 0) {
        facts.unit = static_cast<unsigned char>(bytes[13]);
        facts.x = (static_cast<unsigned char>(bytes[14]) << 8) | static_cast<unsigned char>(bytes[15]);
        facts.y = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    }
    // The frame header (SOF0) names the components.
    const size_t frame = bytes.find("\xFF\xC0");
    // After the SOF0 marker come length (2), precision (1), height (2) and width (2), so the
    // component count is at +9; it stays 0 when no SOF0 is found.
    if (frame != std::string::npos) facts.components = static_cast<unsigned char>(bytes[frame + 9]);
    return facts;
}

// An OpenCV-encoded JPEG whose JFIF density is set to unit, x, y.
std::string JpegWithDensity(const cv::Mat& image, int unit, int x, int y) {
    std::vector<uchar> encoded;
    // Quality 80 is also what ReadsTheFormatOfEachKindOfInput expects to read back as the page's
    // quality.
    cv::imencode(".jpg", image, encoded, {cv::IMWRITE_JPEG_QUALITY, 80});
    std::string bytes(encoded.begin(), encoded.end());
    // Patches the fixed JFIF offsets that ReadJfifFacts reads, relying on OpenCV writing the APP0
    // segment first.
    bytes[13] = static_cast<char>(unit);
    bytes[14] = static_cast<char>(x >> 8);
    bytes[15] = static_cast<char>(x & 0xFF);
    bytes[16] = static_cast<char>(y >> 8);
    bytes[17] = static_cast<char>(y & 0xFF);
    return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // Binary mode so the bytes reach the file exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

RunResult Clean(const fs::path& input, const fs::path& out, const std::string& more = "") {
    // The output folder receives each cleaned page under its input file name; more is appended for
    // tests that need further options.
    return RunProgram("clean " + ShellQuote(input.string()) + " --borders --quiet --out " +
                      ShellQuote(out.string()) + " " + more);
}

TEST(PagecleanOutputFormat, AOneBitGroup4TiffComesOutOneBitGroup4WithItsResolution) {
    TestFolder dir;
    TiffPage page;
    page.image = BorderedPage(400, 300, 1);
    WriteTiff(dir.path / "fax.tif", {page});
    const RunResult run = Clean(dir.path / "fax.tif", dir.path / "out");
    ASSERT_EQ(run.status, 0) << run.output;

    // The output keeps the input's file name and extension inside the out folder.
    const auto facts = ReadTiffFacts(dir.path / "out" / "fax.tif");
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].bits, 1);
    EXPECT_EQ(facts[0].samples, 1);
    EXPECT_EQ(facts[0].compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(facts[0].xResolution, 300.0f);
    EXPECT_EQ(facts[0].yResolution, 150.0f);
    EXPECT_EQ(facts[0].unit, RESUNIT_INCH);

    const cv::Mat cleaned = cv::imread((dir.path / "out" / "fax.tif").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(cleaned.size(), page.image.size());
    // Only the text area is compared, because --borders is expected to change the black border.
    EXPECT_EQ(cv::norm(cleaned(TextArea(cleaned)), page.image(TextArea(page.image)), cv::NORM_INF), 0.0)
        << "the text is kept pixel for pixel";
}

TEST(PagecleanOutputFormat, AMultiPageTiffKeepsItsPagesInOrderInOneFile) {
    TestFolder dir;
    std::vector<TiffPage> pages(3);
    // Each page differs in size (300 by 260, 340 by 280, 380 by 300) and seed, so a page written
    // in the wrong place shows in its dimensions.
    for (int i = 0; i < 3; ++i) pages[i].image = BorderedPage(300 + 40 * i, 260 + 20 * i, i);
    pages[1].bilevel = false;  // a grey page among one-bit pages
    pages[1].compression = COMPRESSION_LZW;
    pages[1].unit = RESUNIT_CENTIMETER;
    pages[1].xResolution = pages[1].yResolution = 118.0f;
    WriteTiff(dir.path / "book.tif", pages);
    const RunResult run = Clean(dir.path / "book.tif", dir.path / "out");
    ASSERT_EQ(run.status, 0) << run.output;

    // The pages must stay together in book.tif rather than be split into one file per page.
    EXPECT_FALSE(fs::exists(dir.path / "out" / "book-p001.tif"));
    const auto facts = ReadTiffFacts(dir.path / "out" / "book.tif");
    ASSERT_EQ(facts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(facts[i].width, static_cast<uint32_t>(pages[i].image.cols)) << "page " << i + 1;
        EXPECT_EQ(facts[i].height, static_cast<uint32_t>(pages[i].image.rows)) << "page " << i + 1;
        EXPECT_EQ(facts[i].bits, pages[i].bilevel ? 1 : 8) << "page " << i + 1;
        EXPECT_EQ(facts[i].compression, pages[i].compression) << "page " << i + 1;
        EXPECT_EQ(facts[i].unit, pages[i].unit) << "page " << i + 1;
        EXPECT_EQ(facts[i].xResolution, pages[i].xResolution) << "page " << i + 1;
    }
}

TEST(PagecleanOutputFormat, PngKeepsItsDepthColourAndResolution) {
    const struct {
        const char* name;
        int channels;
        bool bilevel;
        int colourType;
    } cases[] = {
        {"one-bit", 1, true, 0},
        {"grey", 1, false, 0},
        {"colour", 3, false, 2},
    };
    for (const auto& c : cases) {
        TestFolder dir;
        cv::Mat page = BorderedPage(300, 240, 3);
        if (c.channels == 3) {
            cv::cvtColor(page, page, cv::COLOR_GRAY2BGR);
            // A coloured square so the page is truly colour and must stay colour type 2, not be
            // reduced to grey.
            page(cv::Rect(100, 100, 40, 40)).setTo(cv::Scalar(0, 0, 200));
        } else if (!c.bilevel) {
            // A mid-grey square keeps the page from being one-bit, so it must stay at 8 bits.
            page(cv::Rect(100, 100, 40, 40)).setTo(120);
        }
        WriteBytes(dir.path / "page.png", PngWithResolution(page, c.bilevel, 11811, 5906));  // 300 x 150 dpi
        const RunResult run = Clean(dir.path / "page.png", dir.path / "out");
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const PngFacts facts = ReadPngFacts(FileBytes(dir.path / "out" / "page.png"));
        EXPECT_EQ(facts.bitDepth, c.bilevel ? 1 : 8) << c.name;
        EXPECT_EQ(facts.colourType, c.colourType) << c.name;
        EXPECT_EQ(facts.unit, 1) << c.name << ": dots per metre";
        EXPECT_EQ(facts.xPerUnit, 11811u) << c.name;
        EXPECT_EQ(facts.yPerUnit, 5906u) << c.name;
        const cv::Mat cleaned = cv::imread((dir.path / "out" / "page.png").string(), cv::IMREAD_UNCHANGED);
        // The decoded type must match the input's, so a one-bit PNG comes back as one 8-bit
        // channel like the page written.
        ASSERT_EQ(cleaned.type(), page.type()) << c.name;
        EXPECT_EQ(cv::norm(cleaned(TextArea(cleaned)), page(TextArea(page)), cv::NORM_INF), 0.0) << c.name;
    }
}

TEST(PagecleanOutputFormat, JpegKeepsItsDensityComponentsAndSize) {
    const struct {
        const char* name;
        int channels, unit, x, y;
    } cases[] = {
        {"grey at 75 dpi", 1, 1, 75, 75},
        {"colour at 118 dots per cm", 3, 2, 118, 118},
        {"colour at 300 x 150 dpi", 3, 1, 300, 150},
    };
    for (const auto& c : cases) {
        TestFolder dir;
        cv::Mat page = BorderedPage(320, 260, 4);
        cv::GaussianBlur(page, page, cv::Size(3, 3), 0);  // a scanned look
        if (c.channels == 3) cv::cvtColor(page, page, cv::COLOR_GRAY2BGR);
        // The density is written into the input file itself, so it can only reach the output if it
        // is read from the input.
        const std::string input = JpegWithDensity(page, c.unit, c.x, c.y);
        WriteBytes(dir.path / "page.jpg", input);
        const RunResult run = Clean(dir.path / "page.jpg", dir.path / "out");
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const std::string output = FileBytes(dir.path / "out" / "page.jpg");
        const JfifFacts facts = ReadJfifFacts(output);
        EXPECT_EQ(facts.unit, c.unit) << c.name;
        EXPECT_EQ(facts.x, c.x) << c.name;
        EXPECT_EQ(facts.y, c.y) << c.name;
        EXPECT_EQ(facts.components, c.channels) << c.name;
        // Written again at the page's own quality: about its size, not the double that a fixed
        // high quality gives.
        EXPECT_LT(output.size(), input.size() * 13 / 10) << c.name;
        const cv::Mat cleaned = cv::imread((dir.path / "out" / "page.jpg").string(), cv::IMREAD_UNCHANGED);
        const cv::Mat original = cv::imread((dir.path / "page.jpg").string(), cv::IMREAD_UNCHANGED);
        // Compared with the decoded input rather than the sharp page, since the input is already
        // lossy; the mean absolute difference per sample in the text area must stay under 2.
        EXPECT_LT(cv::norm(cleaned(TextArea(cleaned)), original(TextArea(original)), cv::NORM_L1) /
                      (TextArea(original).area() * c.channels),
                  2.0)
            << c.name << ": the look is kept";
    }
}

TEST(PagecleanOutputFormat, FormatChangesTheContainerKeepsTheRestAndSaysSo) {
    TestFolder dir;
    const cv::Mat page = BorderedPage(300, 240, 5);
    // 11811 dots per metre is 299.9994 dots per inch, so the TIFF must round it to 300 in inch
    // units.
    WriteBytes(dir.path / "page.png", PngWithResolution(page, true, 11811, 11811));
    const std::string json = (dir.path / "r.jsonl").string();
    const RunResult run =
        Clean(dir.path / "page.png", dir.path / "out", "--format tif --json " + ShellQuote(json));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto facts = ReadTiffFacts(dir.path / "out" / "page.tif");
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].bits, 1);
    EXPECT_EQ(facts[0].compression, COMPRESSION_CCITTFAX4) << "one-bit TIFF pages are written as Group 4";
    EXPECT_EQ(facts[0].xResolution, 300.0f) << "dots per metre become whole dots per inch";
    EXPECT_EQ(facts[0].unit, RESUNIT_INCH);
    const auto lines = ReadLines(json);
    ASSERT_EQ(lines.size(), 1u);
    // The JSON report must say that the container was changed from the input's.
    EXPECT_NE(lines[0].find("written as tif (the input was png)"), std::string::npos) << lines[0];

    const RunResult jpeg =
        Clean(dir.path / "page.png", dir.path / "jpeg", "--format jpg --json " + ShellQuote(json));
    ASSERT_EQ(jpeg.status, 0) << jpeg.output;
    const JfifFacts jfif = ReadJfifFacts(FileBytes(dir.path / "jpeg" / "page.jpg"));
    EXPECT_EQ(jfif.unit, 1);
    EXPECT_EQ(jfif.x, 300);
    // The second run writes to the same JSON path and the first line now names JPEG, so that run
    // replaced the report rather than appending to it.
    EXPECT_NE(ReadLines(json)[0].find("JPEG has no 1-bit form"), std::string::npos);
}

TEST(PagecleanOutputFormat, ReadsTheFormatOfEachKindOfInput) {
    TestFolder dir;
    const cv::Mat page = BorderedPage(200, 160, 6);
    // 3937 dots per metre comes out as 100 dpi, and the JPEG's unit 2 is read as dots per
    // centimetre.
    WriteBytes(dir.path / "a.png", PngWithResolution(page, true, 3937, 3937));  // 100 dpi
    WriteBytes(dir.path / "b.jpg", JpegWithDensity(page, 2, 40, 40));
    TiffPage tiff;
    tiff.image = page;
    // Both pages use TiffPage's defaults of one-bit Group 4 at 300 by 150 dpi; the second is
    // checked to show later directories are read too.
    WriteTiff(dir.path / "c.tif", {tiff, tiff});
    ASSERT_TRUE(cv::imwrite((dir.path / "d.bmp").string(), page));

    const auto png = ReadPageFormats((dir.path / "a.png").string());
    ASSERT_EQ(png.size(), 1u);
    EXPECT_EQ(png[0].container, "png");
    EXPECT_TRUE(png[0].bilevel);
    EXPECT_EQ(png[0].resolution.Describe(), "100x100 dpi");
    const auto jpg = ReadPageFormats((dir.path / "b.jpg").string());
    EXPECT_EQ(jpg[0].container, "jpg");
    EXPECT_EQ(jpg[0].resolution.Describe(), "40x40 dpcm");
    // The quality is inferred from the file, so a point either side of the encoding quality of 80
    // is allowed.
    EXPECT_NEAR(jpg[0].jpegQuality, 80, 1);
    const auto tif = ReadPageFormats((dir.path / "c.tif").string());
    ASSERT_EQ(tif.size(), 2u);
    EXPECT_EQ(tif[1].tiffCompression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(tif[1].resolution.Describe(), "300x150 dpi");
    const auto bmp = ReadPageFormats((dir.path / "d.bmp").string());
    EXPECT_EQ(bmp[0].container, "bmp");
    // OpenCV's BMP carries no resolution the reader takes, so it must report resolution as unknown
    // rather than invent one.
    EXPECT_FALSE(bmp[0].resolution.Known());
}

TEST(PagecleanOutputFormat, OneBitPagesAsPnmArePbm) {
    const cv::Mat page = BorderedPage(120, 90, 7);
    OutputKind kind;
    kind.container = "pnm";
    kind.bilevel = true;
    std::string bytes, error;
    ASSERT_TRUE(EncodePage(page, kind, bytes, error)) << error;
    // P4 is the binary PBM header, so the one-bit page is packed rather than written as grey.
    EXPECT_EQ(bytes.substr(0, 2), "P4");
    const cv::Mat back = cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(back.size(), page.size());
    EXPECT_EQ(cv::norm(back, page, cv::NORM_INF), 0.0);
}

// The PNG encoder hands libpng the page's own rows: the page comes back sample for sample, also
// when it is a window into a larger image (rows a stride apart), and the page is left as it was
// (libpng swaps blue and red on its copy of each row).
TEST(PagecleanOutputFormat, PngFromThePagesOwnRowsRoundTripsAndLeavesThePage) {
    cv::Mat colour(97, 131, CV_8UC3);
    // Random samples over the full range, so a swapped channel or an offset row cannot pass
    // unnoticed.
    cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat grey(97, 131, CV_8UC1);
    cv::randu(grey, cv::Scalar::all(0), cv::Scalar::all(256));
    const struct {
        const char* name;
        cv::Mat page;
    } cases[] = {
        {"colour", colour},
        {"grey", grey},
        {"colour window", colour(cv::Rect(7, 5, 60, 80))},
        {"grey window", grey(cv::Rect(3, 11, 101, 41))},
    };
    for (const auto& c : cases) {
        // A copy taken before encoding, to show the encoder did not write into the page.
        const cv::Mat before = c.page.clone();
        OutputKind kind;
        kind.container = "png";
        std::string bytes, error;
        ASSERT_TRUE(EncodePage(c.page, kind, bytes, error)) << c.name << ": " << error;
        const cv::Mat back =
            cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_UNCHANGED);
        ASSERT_EQ(back.size(), c.page.size()) << c.name;
        ASSERT_EQ(back.type(), c.page.type()) << c.name;
        EXPECT_EQ(cv::norm(back, c.page, cv::NORM_INF), 0.0) << c.name;
        EXPECT_EQ(cv::norm(before, c.page, cv::NORM_INF), 0.0) << c.name << ": the page was changed";
    }
}

}  // namespace
}  // namespace pageclean
