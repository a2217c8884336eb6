// Noise finding on drawing sheets.

#include "denoise/CDrawingSheetDenoise.h"

CDrawingSheetDenoise::CDrawingSheetDenoise() = default;
CDrawingSheetDenoise::~CDrawingSheetDenoise() = default;
// The defaulted copy goes through CDocDenoise's copy constructor, so each copy builds region
// denoisers of its own.
CDrawingSheetDenoise::CDrawingSheetDenoise(const CDrawingSheetDenoise&) = default;
CDrawingSheetDenoise& CDrawingSheetDenoise::operator=(const CDrawingSheetDenoise&) = default;
