#include "StampConfirmation.h"

#include <Algorithm.h>
#include <opencv2/imgproc.hpp>

namespace pageclean {

StampRegions DetectedStamps(const cv::Mat& page) {
    if (page.empty()) return std::nullopt;
    cv::Mat image = page.clone();  // the recogniser takes its page by non-const reference
    std::vector<cv::Mat> quadrilaterals;
    // False when no stamp network is loaded or it failed: no word on this page.
    if (!CImageRecognizeTool::RecognizeStamp(image, quadrilaterals)) return std::nullopt;
    std::vector<cv::Rect> regions;
    regions.reserve(quadrilaterals.size());
    for (const cv::Mat& corners : quadrilaterals) {
        const cv::Rect box = cv::boundingRect(corners) & cv::Rect(0, 0, page.cols, page.rows);
        if (!box.empty()) regions.push_back(box);
    }
    return regions;
}

}  // namespace pageclean
