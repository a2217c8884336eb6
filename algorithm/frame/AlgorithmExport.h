#pragma once

// Marks the classes and functions that the algorithm library exports. The library is built
// with hidden visibility, so everything not marked stays internal to it.
#define ALGORITHM_API __attribute__((visibility("default")))
