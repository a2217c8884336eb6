#pragma once

#include "denoise/CDocDenoise.h"
#include "frame/AlgorithmExport.h"

// Noise finding on certificate pages: the document algorithm unchanged, as a strategy of its own.
class ALGORITHM_API CLicenceDenoise : public CDocDenoise {
public:
    CLicenceDenoise();
    ~CLicenceDenoise() override;
    CLicenceDenoise(const CLicenceDenoise& other);
    CLicenceDenoise& operator=(const CLicenceDenoise& other);
};
