#pragma once

#include "denoise/detail/CRegionDenoiseBase.h"

namespace algorithm {

// Left or right of the main body.
class CRegionEdgeDenoise : public CRegionDenoiseBase {
public:
    bool IsNoise(const RegionContext& context, const cv::Rect& R, int n) override;
};

}  // namespace algorithm
