#pragma once

#include "denoise/detail/CRegionDenoiseBase.h"

namespace algorithm {

// Below the main body.
class CRegionFooterDenoise : public CRegionDenoiseBase {
public:
    bool IsNoise(const RegionContext& context, const cv::Rect& R, int n) override;
};

}  // namespace algorithm
