#pragma once

#include "denoise/detail/CRegionDenoiseBase.h"

namespace algorithm {

// Above the main body.
class CRegionHeaderDenoise : public CRegionDenoiseBase {
public:
    bool IsNoise(const RegionContext& context, const cv::Rect& R, int n) override;
};

}  // namespace algorithm
