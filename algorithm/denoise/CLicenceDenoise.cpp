// Noise finding on certificate pages.

#include "denoise/CLicenceDenoise.h"

// The four special members are defaulted; the certificate strategy adds no state to CDocDenoise.
CLicenceDenoise::CLicenceDenoise() = default;
CLicenceDenoise::~CLicenceDenoise() = default;
CLicenceDenoise::CLicenceDenoise(const CLicenceDenoise&) = default;
CLicenceDenoise& CLicenceDenoise::operator=(const CLicenceDenoise&) = default;
