#pragma once

// The single-word OCR reader for the library's own analysis code (the text test of the layout
// analysis): reads one word from a small crop with the process's shared OCR engine.

#include <opencv2/core.hpp>

#include <string>

#include "recognition/OcrEngine.h"
#include "recognition/RecognitionContext.h"

namespace algorithm {

// Reads one word from an 8-bit crop (1 channel, or 3/4 channels stored blue-green-red; colour is
// converted to grey with the blue-first weighting). True with the text (UTF-8, as the engine
// gives it) and the engine's mean confidence (0 to 100); false with both untouched for an empty
// crop, a crop of another depth, an engine that could not be initialised or an engine error.
// Thread-safe: calls are serialised on the one engine of the process.
inline bool ReadSingleWord(const cv::Mat& image, std::string& text, int& confidence) {
    try {
        return RecognitionContext::Instance().Ocr().ReadSingleWord(image, text, confidence);
    } catch (...) {
        return false;
    }
}

}  // namespace algorithm
