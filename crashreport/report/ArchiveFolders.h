#pragma once

// Where report archives are written: beside the program when its folder takes files, else in the
// user's cache folder, which only its owner may read.

#include <string>

namespace crashreport {

// The tool's folder in the user's cache: $XDG_CACHE_HOME/TzBugReport, else
// $HOME/.cache/TzBugReport. A relative $XDG_CACHE_HOME is ignored, as the base-directory rules
// say. Empty when neither names an absolute folder.
std::string UserCacheFolder();

// Makes path a folder that only its owner can enter: missing folders on the way are created with
// mode 0700, an existing last folder owned by this user gets mode 0700. False when path is not
// absolute, is not a folder (a link does not count), or belongs to another user.
bool MakePrivateFolder(const std::string& path);

}  // namespace crashreport
