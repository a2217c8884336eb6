#pragma once
#include <vector>

#include "file/FileNodeInfo.h"
#include "session/VornelYunExport.h"

// One folder or file of a tree fetched with IVornelYunFileService::GetFileInfoTree.
//
// Notes:
//  1. The library allocates a tree and all its nodes and hands it to the caller, who owns it.
//     ReleaseTreeInfo frees a whole tree in one call.
//  2. `children` are in the order the server listed them.
struct VORNELYUN_API TreeInfo {
    FileNodeInfo* node = nullptr;
    std::vector<TreeInfo*> children;
};

// Frees `tree`, its node and every descendant with their nodes; null is allowed.
VORNELYUN_API void ReleaseTreeInfo(TreeInfo* tree);
