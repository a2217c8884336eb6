#pragma once

#include "frame/AlgorithmExport.h"

// The one recognition context of the process: the OCR engine and the networks that the
// recognisers share. It is created when the library loads (or by the first recogniser call when
// it does not exist yet) and lives until the process ends; creation happens once even when
// several threads ask at the same moment. Today it holds nothing: the recognisers answer their
// neutral results.
class ALGORITHM_API RecognitionContext {
public:
    // The process's context, created first when there is none. Creation reports its own
    // failures inside the context (an engine or network that could not load stays empty); only
    // running out of memory escapes as an exception.
    static RecognitionContext& Instance();

    // True while the process has a context (after load, before unload).
    static bool Exists();

    // Forgets the context at unload: Exists() answers false afterwards. The context itself is
    // not destroyed here (it lives until the process ends); a later Instance() hands out the
    // same object again.
    static void Forget();

    RecognitionContext(const RecognitionContext&) = delete;
    RecognitionContext& operator=(const RecognitionContext&) = delete;

private:
    RecognitionContext();
    ~RecognitionContext();

    friend struct RecognitionContextSlot;
};
