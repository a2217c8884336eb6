// Noise finding on ordinary document pages: the frame of the strategy.

#include "denoise/CDocDenoise.h"

CDocDenoise::CDocDenoise()
    : scale(1.0f),
      maxArea(2500),
      maxWidth(200),
      maxHeight(200),
      tinySize(8),
      tinyInk(5),
      smallInk(40),
      mediumInk(200),
      excludedRegion(0, 0, 0, 0),
      mainBody(0, 0, 0, 0),
      deferPending(false) {}

CDocDenoise::~CDocDenoise() = default;
CDocDenoise::CDocDenoise(const CDocDenoise&) = default;
CDocDenoise& CDocDenoise::operator=(const CDocDenoise&) = default;

// Not built yet: finds no noise.
std::vector<cv::Rect> CDocDenoise::Denoise(cv::Mat&, float) { return {}; }

void CDocDenoise::SetExcludedRegion(const cv::Rect& region) { excludedRegion = region; }
