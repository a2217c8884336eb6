#pragma once

// The readable words of a page as the OCR engine sees them: the words a measurement of content
// loss holds a cleaner to. Tesseract (English data, automatic page segmentation) reads the
// original page; the words are kept in a cache folder so that later measurements of the same
// originals skip the reading.

#include <opencv2/core.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace contentloss {

struct OcrWord {
    cv::Rect box;
    float confidence = 0.0f;  // 0..100
    std::string text;         // UTF-8
};

// A word counts when the engine is sure of it (confidence >= 50) and it holds at least two
// letters or digits: punctuation and lone characters are not words an archive reads.
bool IsReadableWord(const OcrWord& word);

class WordReader {
public:
    // cacheFolder empty: no cache.
    explicit WordReader(std::filesystem::path cacheFolder);
    ~WordReader();
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;

    // False when the engine's English data cannot be loaded (error says why).
    bool Ready(std::string& error);

    // The readable words of a grey page; cacheKey names the page in the cache (a page of a file
    // whose cached words are older than the file is read again).
    std::vector<OcrWord> Read(const cv::Mat& grey, const std::string& cacheKey,
                              const std::filesystem::path& sourceFile);

private:
    std::vector<OcrWord> Recognise(const cv::Mat& grey);
    std::filesystem::path CachePath(const std::string& cacheKey) const;

    std::filesystem::path cacheFolder_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool initialised_ = false;
};

}  // namespace contentloss
