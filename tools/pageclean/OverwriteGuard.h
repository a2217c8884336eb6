#pragma once

// Refuses, before any work, a batch that could write over one of its own inputs: an output
// folder (--out, --annotate, --report, or a sub-folder the outputs take from the inputs' folders)
// that is the folder of an input page or manifest, an existing output name that is an input file,
// or a JSON file that is one. Paths are compared by device and inode after following links, so
// a link to the input folder, a hard link to a page and a manifest naming earlier outputs are
// all caught; the output format does not matter, since a folder of masters is no place for
// results in any format.

#include <string>

#include "CommandLine.h"
#include "InputList.h"

namespace pageclean {

// Empty when the batch writes nowhere near its inputs; otherwise why it would overwrite one.
std::string FindOverwrite(const Options& options, const InputListResult& inputs);

}  // namespace pageclean
