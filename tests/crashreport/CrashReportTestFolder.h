#pragma once

#include "ScratchFolder.h"

namespace crashreport {

using TestFolder = testsupport::ScratchFolder;

}  // namespace crashreport
