#pragma once

#include "denoise/detail/CRegionDenoiseBase.h"

namespace algorithm {

// Inside or touching the main body, or anywhere on a page without a known body.
class CRegionMainDenoise : public CRegionDenoiseBase {
public:
    bool IsNoise(const RegionContext& context, const cv::Rect& R, int n) override;

protected:
    // A blob shaped so that its isolation must be checked over a wider margin: squat or
    // elongated boxes, and long thin strokes.
    bool NeedsWideMargin(const cv::Mat& binary, const cv::Rect& R) const;
};

}  // namespace algorithm
