// Load and unload handling of the library.
//
// Loading creates the shared recognition context (OCR engine and networks) when it does not
// exist yet and puts the OCR engine's single-word reader behind the layout analysis' text test;
// unloading forgets the context and takes the reader away again. Neither may fail, print or throw: a context
// that cannot be created now is created by the first recogniser call instead.

#include "internal/ContentTests.h"
#include "recognition/OcrWordReader.h"
#include "recognition/RecognitionContext.h"

namespace {

class LibraryLifetime {
public:
    LibraryLifetime() noexcept {
        try {
            RecognitionContext::Instance();
        } catch (...) {
        }
        try {
            algorithm::ReplaceSingleWordReader(&algorithm::ReadSingleWord);
        } catch (...) {
        }
    }

    ~LibraryLifetime() {
        try {
            algorithm::ReplaceSingleWordReader(nullptr);
            RecognitionContext::Forget();
        } catch (...) {
        }
    }

    LibraryLifetime(const LibraryLifetime&) = delete;
    LibraryLifetime& operator=(const LibraryLifetime&) = delete;
};

// Constructed when the library is loaded, destroyed when it is unloaded or the process ends.
const LibraryLifetime lifetime;

}  // namespace
