/*
 * Computes a page's content box by scaling its width and height by the margin share and its
 * complement, truncating each product to an integer.
 */
#include "removal/detail/MarginBand.h"

namespace algorithm {

ContentBox MarginContentBox(int rows, int cols, float marginRatio) {
    ContentBox box;
    box.left = static_cast<int>(static_cast<float>(cols) * marginRatio);
    // Right and bottom are truncated on their own, not taken as size minus left; with 1001 columns
    // and share 0.1, left is 100 and right is 900.
    box.right = static_cast<int>((1.0f - marginRatio) * static_cast<float>(cols));
    box.top = static_cast<int>(static_cast<float>(rows) * marginRatio);
    box.bottom = static_cast<int>(static_cast<float>(rows) * (1.0f - marginRatio));
    return box;
}

}  // namespace algorithm
