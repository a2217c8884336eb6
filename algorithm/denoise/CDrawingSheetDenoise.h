#pragma once

#include "denoise/CDocDenoise.h"
#include "frame/AlgorithmExport.h"

// Noise finding on drawing sheets: the document algorithm unchanged, as a strategy of its own.
class ALGORITHM_API CDrawingSheetDenoise : public CDocDenoise {
public:
    CDrawingSheetDenoise();
    ~CDrawingSheetDenoise() override;
    CDrawingSheetDenoise(const CDrawingSheetDenoise& other);
    CDrawingSheetDenoise& operator=(const CDrawingSheetDenoise& other);
};
