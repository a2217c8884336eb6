#pragma once

// The content box of a scanned page: what lies inside a margin band of a given share of the
// width and height on every side. The border and mark searches paint it black so that every
// dark thing touching the text block merges with it into one huge component and only the margin
// band is judged piece by piece.

#include <opencv2/core.hpp>

namespace algorithm {

struct ContentBox {
    int left = 0;    // (int)(cols x share)
    int right = 0;   // (int)((1 - share) x cols)
    int top = 0;     // (int)(rows x share)
    int bottom = 0;  // (int)(rows x (1 - share))

    bool HasArea() const { return right - left > 0 && bottom - top > 0; }
    cv::Rect Box() const { return cv::Rect(left, top, right - left, bottom - top); }
};

// Content box of a rows x cols page with a margin band of share marginRatio (single-precision
// products, truncated towards zero).
ContentBox MarginContentBox(int rows, int cols, float marginRatio);

}  // namespace algorithm
