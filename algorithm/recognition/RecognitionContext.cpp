// The process-wide recognition context: the only place where it is created and where its
// networks are loaded.

#include "recognition/RecognitionContext.h"

#include "recognition/ModelTable.h"

// Holds the context for the process. The context is created once and never destroyed: the
// recognisers of any thread may still run while the process ends, and the networks and the OCR
// engine belong to libraries whose own static state may already be gone by then. `current` is
// what the recognisers use and is cleared when the library unloads.
struct RecognitionContextSlot {
    std::mutex guard;
    RecognitionContext* storage = nullptr;
    RecognitionContext* current = nullptr;

    static RecognitionContext* Create() { return new RecognitionContext(); }
};

namespace {

// Created on first use, so the library's load handler may ask for it before the static objects
// of this file would otherwise be initialised.
RecognitionContextSlot& Slot() {
    static RecognitionContextSlot slot;
    return slot;
}

// Fills a lazily loaded slot once; concurrent first callers wait for the one load. (A free
// function, so that nothing naming the library's private types is exported with the class.)
void LoadOnFirstUse(std::once_flag& once, std::unique_ptr<NetHolder>& slot, std::atomic<bool>& loaded,
                    std::atomic<int>& loads, const algorithm::ModelFiles& files) {
    std::call_once(once, [&] {
        auto holder = std::make_unique<NetHolder>();
        algorithm::LoadModel(*holder, files);
        slot = std::move(holder);
        ++loads;
        loaded = true;
    });
}

}  // namespace

RecognitionContext::RecognitionContext()
    : ocr_(std::make_unique<OcrEngine>()),
      mainBody_(std::make_unique<NetHolder>()),
      illustration_(std::make_unique<NetHolder>()),
      pageNumber_(std::make_unique<NetHolder>()),
      stamp_(std::make_unique<NetHolder>()),
      imageType_(std::make_unique<NetHolder>()) {
    ocr_->Initialise(algorithm::BelowProgramDirectory(algorithm::kOcrDataDirectory));
    // Loaders report failure by leaving their holder empty; the recognisers check for that.
    algorithm::LoadModel(*mainBody_, algorithm::kMainBodyModel);
    algorithm::LoadModel(*pageNumber_, algorithm::kPageNumberModel);
    algorithm::LoadModel(*stamp_, algorithm::kStampModel);
    algorithm::LoadModel(*imageType_, algorithm::kImageTypeModel);
}

RecognitionContext::~RecognitionContext() = default;

NetHolder& RecognitionContext::RotationClassifier() {
    LoadOnFirstUse(rotationOnce_, rotation_, rotationLoaded_, lazyLoads_, algorithm::kRotationModel);
    return *rotation_;
}

NetHolder& RecognitionContext::HandwritingDetector() {
    LoadOnFirstUse(handwritingOnce_, handwriting_, handwritingLoaded_, lazyLoads_,
                   algorithm::kHandwritingModel);
    return *handwriting_;
}

RecognitionContext& RecognitionContext::Instance() {
    RecognitionContextSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    if (slot.current == nullptr) {
        if (slot.storage == nullptr) slot.storage = RecognitionContextSlot::Create();
        slot.current = slot.storage;
    }
    return *slot.current;
}

bool RecognitionContext::Exists() {
    RecognitionContextSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    return slot.current != nullptr;
}

void RecognitionContext::Forget() {
    RecognitionContextSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    slot.current = nullptr;
}
