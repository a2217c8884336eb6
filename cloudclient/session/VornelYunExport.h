#pragma once

// Marks the classes and functions that the cloud client exports. The library is built with
// hidden visibility, so everything not marked stays internal to it.
#define VORNELYUN_API __attribute__((visibility("default")))
