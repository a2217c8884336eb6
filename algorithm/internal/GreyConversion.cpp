/*
 * Converts images to one channel with the red-first or blue-first weighting; the red-first form
 * returns its own copy, the blue-first form may share pixels.
 */
#include "internal/GreyConversion.h"

#include <opencv2/imgproc.hpp>

namespace algorithm {

cv::Mat MakeRedFirstGreyCopy(const cv::Mat& image) {
    if (image.channels() == 1) return image.clone();
    cv::Mat grey;
    // RGB2GRAY weighs stored channel 0 by 0.299, whatever the storage order.
    cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

bool MakeBlueFirstGrey(const cv::Mat& image, cv::Mat& grey) {
    switch (image.channels()) {
        case 1:
            grey = image;  // shared, not copied
            return true;
        case 3:
            cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
            return true;
        case 4:
            cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
            return true;
        default:
            return false;
    }
}

}  // namespace algorithm
