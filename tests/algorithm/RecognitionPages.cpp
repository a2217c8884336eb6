#include "RecognitionPages.h"

#include <opencv2/imgproc.hpp>

#include <stdexcept>

#include "StandInCodes.h"

namespace recognitionpages {

cv::Mat WhitePage(int rows, int cols, int type) { return cv::Mat(rows, cols, type, cv::Scalar::all(255)); }

cv::Scalar ClassifierInk(int cls, float score) {
    const int level = standin::ScoreLevel(score);
    if (level < 0) throw std::invalid_argument("score not offered by the stand-in classifiers");
    return cv::Scalar(standin::ClassBlue(cls), standin::ScoreGreen(level), 0);
}

cv::Scalar ScenarioInk(int scenario) { return cv::Scalar::all(standin::ScenarioGreen(scenario)); }

void Mark(cv::Mat& page, const cv::Rect& area, const cv::Scalar& ink) {
    // Drawn filled and without antialiasing, so every pixel of the area gets exactly the ink's
    // value.
    cv::rectangle(page, area, ink, cv::FILLED, cv::LINE_8);
}

}  // namespace recognitionpages
