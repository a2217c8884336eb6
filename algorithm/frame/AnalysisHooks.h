#pragma once

// Readers that the layout analysis and the noise finders consult, replaceable for the whole
// process: a host can plug in its own main-body detector or OCR engine, and tests fix their
// answers so that verdicts do not depend on a network or an engine being present.

#include <opencv2/core.hpp>

#include <functional>
#include <string>

#include "frame/AlgorithmExport.h"

// Proposes the main body of a page: given a grey page, answers a rectangle in its pixels; the
// empty rectangle when no detector is available.
using MainBodyDetector = std::function<cv::Rect(cv::Mat& grey)>;

// Puts detector behind the main-body search of CImageAlgorithmFindMainRegion and returns the one
// it replaces. An empty function restores the library's own detector
// (CImageRecognizeTool::RecognizeMainBody). Thread-safe; the detector itself is called outside
// the lock.
ALGORITHM_API MainBodyDetector ReplaceMainBodyDetector(MainBodyDetector detector);

// Reads an 8-bit image (grey or BGR) as one word: its text (UTF-8) and mean confidence (0 to
// 100); false when it produced no reading.
using WordReader = std::function<bool(const cv::Mat& image, std::string& text, int& confidence)>;

// Puts reader behind the OCR tests of the layout analysis and the noise finders and returns the
// one it replaces. With no reader every OCR test reads nothing (not text).
ALGORITHM_API WordReader ReplaceWordReader(WordReader reader);
