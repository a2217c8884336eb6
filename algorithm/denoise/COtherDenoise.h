#pragma once

#include "denoise/CDocDenoise.h"
#include "frame/AlgorithmExport.h"

// Noise finding on pages of any other kind: the document algorithm unchanged, as a strategy of its own.
class ALGORITHM_API COtherDenoise : public CDocDenoise {
public:
    COtherDenoise();
    ~COtherDenoise() override;
    COtherDenoise(const COtherDenoise& other);
    COtherDenoise& operator=(const COtherDenoise& other);
};
