#pragma once

// The shape rules that make a row-smeared blob of a work image (long side 1000) a candidate
// content block, shared by the content search and the main-body search of the layout analysis,
// which differ only in the narrowest block they accept.

#include <opencv2/core.hpp>

namespace algorithm {

// Box of component label in statistics laid out as cv::connectedComponentsWithStats gives them.
cv::Rect ComponentBox(const cv::Mat& stats, int label);

// Whether a smeared blob with box and area (smeared pixels) on an image of the given size may
// be a block: at least minWidth wide with more than 99 pixels; taller than 7, or a line wider
// than 99 that starts within the middle 80 % of the height; 5 pixels clear of every edge unless
// it spans 30 % of the width or height.
bool IsBlockShaped(const cv::Rect& box, int area, const cv::Size& image, int minWidth);

}  // namespace algorithm
