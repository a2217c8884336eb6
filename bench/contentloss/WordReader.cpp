#include "WordReader.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace contentloss {
namespace {

constexpr float kLeastConfidence = 50.0f;  // percent
constexpr int kLeastAlphanumerics = 2;
// Scans rarely carry a trustworthy resolution; the engine's size heuristics get one from the
// page width, taken as that of an octavo-to-A4 page (inches), within the range it handles.
constexpr double kAssumedPageWidthInches = 8.0;
constexpr int kLowestDpi = 70;
constexpr int kHighestDpi = 600;

// Letters and digits of a UTF-8 word: ASCII ones, and every non-ASCII character (accented and
// Fraktur letters; the engine's English data gives few other non-ASCII characters).
int Alphanumerics(const std::string& text) {
    int count = 0;
    for (unsigned char c : text) {
        if (c < 0x80) {
            if (std::isalnum(c)) ++count;
        } else if ((c & 0xC0) != 0x80) {
            ++count;  // first byte of a multi-byte character
        }
    }
    return count;
}

}  // namespace

bool IsReadableWord(const OcrWord& word) {
    return word.confidence >= kLeastConfidence && Alphanumerics(word.text) >= kLeastAlphanumerics;
}

WordReader::WordReader(std::filesystem::path cacheFolder) : cacheFolder_(std::move(cacheFolder)) {}

WordReader::~WordReader() {
    if (api_) api_->End();
}

bool WordReader::Ready(std::string& error) {
    if (initialised_) return true;
    api_ = std::make_unique<tesseract::TessBaseAPI>();
    if (api_->Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) {
        error = "the OCR engine's English data (tesseract-ocr-eng) cannot be loaded";
        api_.reset();
        return false;
    }
    api_->SetVariable("debug_file", "/dev/null");
    api_->SetPageSegMode(tesseract::PSM_AUTO);
    initialised_ = true;
    return true;
}

std::filesystem::path WordReader::CachePath(const std::string& cacheKey) const {
    std::string name = cacheKey;
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '#', '-');
    return cacheFolder_ / (name + ".words.tsv");
}

std::vector<OcrWord> WordReader::Read(const cv::Mat& grey, const std::string& cacheKey,
                                      const std::filesystem::path& sourceFile) {
    if (grey.empty()) return {};
    const std::filesystem::path cached = cacheFolder_.empty() ? std::filesystem::path() : CachePath(cacheKey);
    std::error_code error;
    if (!cached.empty() && std::filesystem::exists(cached, error) &&
        std::filesystem::last_write_time(cached, error) >=
            std::filesystem::last_write_time(sourceFile, error) &&
        !error) {
        std::vector<OcrWord> words;
        std::ifstream in(cached);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            OcrWord word;
            fields >> word.box.x >> word.box.y >> word.box.width >> word.box.height >> word.confidence;
            fields.get();
            std::getline(fields, word.text);
            if (fields || !word.text.empty()) words.push_back(word);
        }
        return words;
    }
    std::vector<OcrWord> words = Recognise(grey);
    if (!cached.empty()) {
        std::filesystem::create_directories(cacheFolder_, error);
        std::ofstream out(cached);
        for (const auto& word : words) {
            out << word.box.x << ' ' << word.box.y << ' ' << word.box.width << ' ' << word.box.height << ' '
                << word.confidence << ' ' << word.text << '\n';
        }
    }
    return words;
}

std::vector<OcrWord> WordReader::Recognise(const cv::Mat& grey) {
    std::vector<OcrWord> words;
    std::string error;
    if (!Ready(error)) return words;
    cv::Mat page = grey.isContinuous() ? grey : grey.clone();
    api_->SetImage(page.data, page.cols, page.rows, 1, static_cast<int>(page.step));
    const int dpi =
        std::clamp(static_cast<int>(page.cols / kAssumedPageWidthInches), kLowestDpi, kHighestDpi);
    api_->SetSourceResolution(dpi);
    if (api_->Recognize(nullptr) != 0) return words;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) return words;
    do {
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        OcrWord word;
        word.box = cv::Rect(left, top, right - left, bottom - top);
        word.confidence = it->Confidence(tesseract::RIL_WORD);
        word.text = text.get();
        std::replace(word.text.begin(), word.text.end(), '\n', ' ');
        if (IsReadableWord(word)) words.push_back(word);
    } while (it->Next(tesseract::RIL_WORD));
    api_->Clear();
    return words;
}

}  // namespace contentloss
