#pragma once
#include <string>

namespace platform {

// Login name of the user running the process (getpwuid, then getlogin, then $USER);
// empty when none is known.
std::string UserName();

// Host name of this computer (gethostname); empty when it cannot be read.
std::string ComputerName();

}  // namespace platform
