#pragma once

#include <string>

namespace platform {

// Path pieces as the crash-report tool names its files. Both '/' and '\' separate folders, so a
// path written by a Windows host reads the same.

// The file name without its folders: "/a/b/app.dmp" -> "app.dmp"; "" for a path ending in a
// separator.
std::string FileLogicName(const std::string& path);

// The file name without folders and without its last extension: "/a/app(V 2.1).dmp" ->
// "app(V 2.1)"; a name starting with its only dot (".profile") keeps it.
std::string FileBaseName(const std::string& path);

// The last extension without its dot: "/a/app.dmp" -> "dmp"; "" when the name has none.
std::string FileExtendName(const std::string& path);

}  // namespace platform
