// Runs one of the algorithm library's public entry points on an image decoded from the input.
//
// Input layout: byte 0 picks the entry point, bytes 1-4 give width and height (little-endian,
// capped at kMaxSide so that one run stays fast), byte 5 the channel count and depth, byte 6
// an extra parameter (document kind, line-image choice); the rest are the pixel bytes, repeated
// when there are fewer than the image needs.

#include <Algorithm.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

constexpr int kMaxSide = 320;
constexpr std::size_t kHeaderBytes = 7;

int ImageType(std::uint8_t code) {
    static const int kChannels[] = {1, 3, 1, 3, 4, 2, 1, 3};
    const int channels = kChannels[code & 7];
    // Mostly 8-bit (the documented input); other depths must get the neutral answer.
    int depth = CV_8U;
    switch ((code >> 3) & 7) {
        case 5:
            depth = CV_16U;
            break;
        case 6:
            depth = CV_32F;
            break;
        case 7:
            depth = CV_8S;
            break;
        default:
            break;
    }
    return CV_MAKETYPE(depth, channels);
}

cv::Mat DecodeImage(const std::uint8_t* data, std::size_t size) {
    const int width = (data[1] | (data[2] << 8)) % (kMaxSide + 1);
    const int height = (data[3] | (data[4] << 8)) % (kMaxSide + 1);
    cv::Mat image(height, width, ImageType(data[5]));
    if (image.empty()) return image;
    const std::uint8_t* pixels = data + kHeaderBytes;
    const std::size_t pixelBytes = size - kHeaderBytes;
    const std::size_t total = image.total() * image.elemSize();
    std::uint8_t* out = image.ptr<std::uint8_t>();
    if (pixelBytes == 0) {
        std::memset(out, 255, total);
    } else {
        for (std::size_t i = 0; i < total; ++i) out[i] = pixels[i % pixelBytes];
    }
    // Float pixels from arbitrary bytes may be NaN or infinite: keep those, they are input too.
    return image;
}

cv::Mat LineImageFor(const cv::Mat& image, std::uint8_t choice) {
    switch (choice % 4) {
        case 0:
            return cv::Mat();
        case 1:
            return image.clone();
        case 2: {
            if (image.empty() || image.depth() != CV_8U) return image.clone();
            cv::Mat grey;
            if (image.channels() == 3)
                cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
            else if (image.channels() == 1)
                grey = image;
            else
                return image.clone();
            cv::Mat binary;
            cv::threshold(grey, binary, 128, 255, cv::THRESH_BINARY);
            return binary;
        }
        default:
            return cv::Mat(image.rows / 2 + 1, image.cols + 3, CV_8UC1, cv::Scalar(255));
    }
}

// The page sides handed to the constructors that take them: the image's own, or other ones
// (also zero or negative), since a host may pass the sides of another page.
cv::Size DeclaredSides(const cv::Mat& image, std::uint8_t parameter) {
    if (parameter % 2 == 0) return image.size();
    return {static_cast<int>(parameter) * 20 - 100, image.rows * 3};
}

void Run(std::uint8_t entry, std::uint8_t parameter, cv::Mat& image) {
    const cv::Size sides = DeclaredSides(image, parameter);
    switch (entry % 18) {
        case 0:
            CImageAlgorithmDenoise(sides.width, sides.height).Excute(image);
            break;
        case 1: {
            cv::Rect excluded(parameter, parameter / 2, image.cols / 2, image.rows / 3);
            CImageAlgorithmFindNoise(sides.width, sides.height)
                .Excute(image, excluded, static_cast<Denoise_Type>(parameter % 6));
            break;
        }
        case 2:
            CImageAlgorithmDeskew().Excute(image);
            break;
        case 3:
            CImageAlgorithmFindAutoCutLine().Excute(image);
            break;
        case 4:
            CImageAlgorithmFindOuterContour().Excute(image);
            break;
        case 5: {
            cv::Mat lines = LineImageFor(image, parameter);
            CImageAlgorithmFindMainRegion::TableCellMap cells;
            CImageAlgorithmFindMainRegion().Excute(image, lines, cells);
            break;
        }
        case 6: {
            cv::Mat lines = LineImageFor(image, parameter);
            CImageAlgorithmFindMainRegion::TableCellMap cells;
            CImageAlgorithmFindTable((parameter & 4) != 0).Excute(image, lines, cells);
            break;
        }
        case 7:
            CImageRecognizeTool::RecognizeImageType(image);
            break;
        case 8:
            CImageRecognizeTool::RecognizeTextRotation(image);
            break;
        case 9: {
            cv::Rect rect;
            CImageRecognizeTool::RecognizePageNum(image, rect);
            break;
        }
        case 10: {
            std::vector<cv::Mat> regions;
            CImageRecognizeTool::RecognizeHandWritten(image, regions);
            break;
        }
        case 11: {
            std::vector<cv::Mat> regions;
            CImageRecognizeTool::RecognizeStamp(image, regions);
            break;
        }
        case 12: {
            std::vector<cv::Mat> regions;
            CImageRecognizeTool::RecognizeIllustrationr(image, regions);
            break;
        }
        case 13:
            CImageRecognizeTool::RecognizeMainBody(image);
            break;
        case 14:
            CImageAlgorithmDespeckle().Excute(image);
            break;
        case 15:
            CImageAlgorithmRemoveBlackBorder().Excute(image);
            break;
        case 16: {
            if (parameter % 2 == 0)
                CImageAlgorithmRemoveMark().Excute(image);
            else
                CImageAlgorithmRemovePinhole().Excute(image);
            break;
        }
        default: {
            cv::Rect rect(parameter, parameter, image.cols - parameter / 2, image.rows);
            cv::Mat out;
            CImageAlgorithmRemoveStamp().Excute(image, rect, out);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) return 0;
    cv::Mat image = DecodeImage(data, size);
    // Pages of another depth are outside the library's contract: several algorithms hand them to
    // OpenCV unchanged, and OpenCV's refusal reaches the caller (DeskewEquivalence pins this).
    // Only that refusal is let through; any exception on a page inside the contract is a fault.
    if (image.depth() != CV_8U) {
        try {
            Run(data[0], data[6], image);
        } catch (const cv::Exception&) {
        }
        return 0;
    }
    Run(data[0], data[6], image);
    return 0;
}
