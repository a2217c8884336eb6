#pragma once
#include <string>

namespace platform {

// Folder of the running executable, read from /proc/self/exe and cut after the last '/'
// (the trailing slash is kept). Data files (models, OCR data, settings) live below it.
// Returns an empty text when the link cannot be read.
std::string ProgramDirectory();

}  // namespace platform
