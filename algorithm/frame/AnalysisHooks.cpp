// The OCR reader of the library's content tests, replaceable from outside the library. (The
// main-body detector's slot lives beside its only user, the main-region search.)

#include "frame/AnalysisHooks.h"

#include <utility>

#include "internal/ContentTests.h"

WordReader ReplaceWordReader(WordReader reader) {
    return algorithm::ReplaceSingleWordReader(std::move(reader));
}
