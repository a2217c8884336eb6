// The noise-finding strategy interface.

#include "denoise/IDenoise.h"

IDenoise::~IDenoise() = default;

void IDenoise::SetExcludedRegion(const cv::Rect&) {}

bool IDenoise::Succeeded() const { return true; }
