/*
 * Builds a default node: an unlocked file of length zero.
 */
#include "file/FileNodeInfo.h"

FileNodeInfo::FileNodeInfo() : fileType(L"file"), length(0), attributes(Normal), updateTime(0) {}
