#include "file/TreeInfo.h"

void ReleaseTreeInfo(TreeInfo* tree) {
    // An explicit stack instead of recursion: a deep tree cannot exhaust the call stack.
    std::vector<TreeInfo*> pending;
    if (tree) pending.push_back(tree);
    while (!pending.empty()) {
        TreeInfo* current = pending.back();
        pending.pop_back();
        for (TreeInfo* child : current->children)
            if (child) pending.push_back(child);
        delete current->node;
        delete current;
    }
}
