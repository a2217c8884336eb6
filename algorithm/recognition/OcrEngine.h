#pragma once

#include <opencv2/core.hpp>

#include <memory>
#include <mutex>
#include <string>

#include "frame/AlgorithmExport.h"

namespace tesseract {
class TessBaseAPI;
}

// The process's OCR engine (Tesseract) and the lock that serialises its use. It is initialised
// once, when the recognition context is created, and lives until the process ends.
class ALGORITHM_API OcrEngine {
public:
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // Initialises the engine with the language data folder that directly holds eng.traineddata
    // (with its trailing '/'), language "eng", the engine's default mode. Sets the process locale
    // to "C" first, which the engine requires; the setting stays for the whole process. The
    // engine's diagnostics go to /dev/null: the library writes no log. A failed initialisation
    // (folder or language file missing) leaves the engine unusable; nothing is thrown.
    void Initialise(const std::string& dataDirectory);

    // True when initialisation succeeded.
    bool IsReady() const;

    // Reads one word from an 8-bit image (1 channel, or 3/4 channels stored blue-green-red[-alpha],
    // converted to grey with the blue-first weighting). On success text holds the word as UTF-8
    // (the engine's own text, usually ending in a line break; empty when it saw nothing) and
    // confidence the engine's mean text confidence (0 to 100), and the result is true. An empty
    // image, an image of another depth or channel count, an unusable engine or an error of the
    // engine give false with text and confidence untouched.
    bool ReadSingleWord(const cv::Mat& image, std::string& text, int& confidence);

private:
    mutable std::mutex lock_;
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool ready_ = false;
};
