// Noise finding on pages of any other kind.

#include "denoise/COtherDenoise.h"

COtherDenoise::COtherDenoise() = default;
COtherDenoise::~COtherDenoise() = default;
COtherDenoise::COtherDenoise(const COtherDenoise&) = default;
COtherDenoise& COtherDenoise::operator=(const COtherDenoise&) = default;
