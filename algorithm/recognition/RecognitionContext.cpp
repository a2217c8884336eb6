// The process-wide recognition context: the only place where it is created.

#include "recognition/RecognitionContext.h"

#include <memory>
#include <mutex>

// Holds the context for the process. The context is owned here until static destruction, so it
// outlives every recogniser call of the process; `current` is what the recognisers use and is
// cleared when the library unloads.
struct RecognitionContextSlot {
    std::mutex guard;
    std::unique_ptr<RecognitionContext, void (*)(RecognitionContext*)> storage{nullptr, &Destroy};
    RecognitionContext* current = nullptr;

    static void Destroy(RecognitionContext* context) { delete context; }
    static RecognitionContext* Create() { return new RecognitionContext(); }
};

namespace {

// Created on first use, so the library's load handler may ask for it before the static objects
// of this file would otherwise be initialised.
RecognitionContextSlot& Slot() {
    static RecognitionContextSlot slot;
    return slot;
}

}  // namespace

RecognitionContext::RecognitionContext() = default;
RecognitionContext::~RecognitionContext() = default;

RecognitionContext& RecognitionContext::Instance() {
    RecognitionContextSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.guard);
    if (slot.current == nullptr) {
        if (!slot.storage) slot.storage.reset(RecognitionContextSlot::Create());
        slot.current = slot.storage.get();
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
