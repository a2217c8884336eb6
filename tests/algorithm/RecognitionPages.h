#pragma once

// Pages that steer the stand-in networks (see StandInCodes.h): white paper with marks whose
// darkest blue and green samples select the classifiers' class and score and the detectors'
// scenario.

#include <opencv2/core.hpp>

namespace recognitionpages {

// A white page of the given size (BGR unless type says otherwise).
cv::Mat WhitePage(int rows, int cols, int type = CV_8UC3);

// Ink that makes the classifiers answer class cls with the given score (a score listed in
// standin::kScores).
cv::Scalar ClassifierInk(int cls, float score);

// Grey ink that selects detector scenario s.
cv::Scalar ScenarioInk(int scenario);

// Paints a filled rectangle.
void Mark(cv::Mat& page, const cv::Rect& area, const cv::Scalar& ink);

}  // namespace recognitionpages
