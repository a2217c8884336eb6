#pragma once

// Marks the classes and functions that the algorithm library exports. The library is built
// with hidden visibility, so everything not marked stays internal to it.
#define ALGORITHM_API __attribute__((visibility("default")))

// Keeps a member of an exported class internal: for protected helpers whose signatures use the
// library's internal types, which no caller outside the library can name.
#define ALGORITHM_HIDDEN __attribute__((visibility("hidden")))
