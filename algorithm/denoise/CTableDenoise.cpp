// Noise finding on table pages.

#include "denoise/CTableDenoise.h"

// The four special members are defaulted; the table strategy adds no state to CDocDenoise.
CTableDenoise::CTableDenoise() = default;
CTableDenoise::~CTableDenoise() = default;
CTableDenoise::CTableDenoise(const CTableDenoise&) = default;
CTableDenoise& CTableDenoise::operator=(const CTableDenoise&) = default;
