#pragma once

#include "denoise/CDocDenoise.h"
#include "frame/AlgorithmExport.h"

// Noise finding on table pages: the document algorithm unchanged, as a strategy of its own.
class ALGORITHM_API CTableDenoise : public CDocDenoise {
public:
    CTableDenoise();
    ~CTableDenoise() override;
    CTableDenoise(const CTableDenoise& other);
    CTableDenoise& operator=(const CTableDenoise& other);
};
