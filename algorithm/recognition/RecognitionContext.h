#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "frame/AlgorithmExport.h"
#include "recognition/NetHolder.h"
#include "recognition/OcrEngine.h"

// The one recognition context of the process: the OCR engine and the networks that the
// recognisers share. It is created when the library loads (or by the first recogniser call when
// it does not exist yet) and lives until the process ends; creation happens once even when
// several threads ask at the same moment.
//
// Creating it initialises the OCR engine and loads, in this order, the main-body detector, the
// page-number classifier, the stamp detector and the image-type classifier. The rotation
// classifier and the handwriting detector are loaded on their first use, once. The illustration
// detector has no model and stays empty. A network whose files are missing or unreadable stays
// empty and its recognisers answer their neutral results.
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

    OcrEngine& Ocr() { return *ocr_; }
    NetHolder& MainBodyDetector() { return *mainBody_; }
    NetHolder& PageNumberClassifier() { return *pageNumber_; }
    NetHolder& StampDetector() { return *stamp_; }
    NetHolder& ImageTypeClassifier() { return *imageType_; }
    // Always empty: no model exists for illustrations.
    NetHolder& IllustrationDetector() { return *illustration_; }

    // The rotation classifier and the handwriting detector, loaded on the first call (once, even
    // under concurrent first calls) and the same holder afterwards.
    NetHolder& RotationClassifier();
    NetHolder& HandwritingDetector();

    // Whether the lazily loaded slots have been filled, and how many lazy loads ran in this
    // process (each slot loads at most once, so never more than 2).
    bool RotationClassifierLoaded() const { return rotationLoaded_.load(); }
    bool HandwritingDetectorLoaded() const { return handwritingLoaded_.load(); }
    int LazyLoadCount() const { return lazyLoads_.load(); }

private:
    RecognitionContext();
    ~RecognitionContext();

    std::unique_ptr<OcrEngine> ocr_;
    std::unique_ptr<NetHolder> mainBody_;
    std::unique_ptr<NetHolder> illustration_;
    std::unique_ptr<NetHolder> rotation_;
    std::unique_ptr<NetHolder> handwriting_;
    std::unique_ptr<NetHolder> pageNumber_;
    std::unique_ptr<NetHolder> stamp_;
    std::unique_ptr<NetHolder> imageType_;

    std::once_flag rotationOnce_;
    std::once_flag handwritingOnce_;
    std::atomic<bool> rotationLoaded_{false};
    std::atomic<bool> handwritingLoaded_{false};
    std::atomic<int> lazyLoads_{0};

    friend struct RecognitionContextSlot;
};
