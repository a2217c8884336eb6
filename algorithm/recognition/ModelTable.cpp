/*
 * Builds paths below the program directory and loads one model-table network from them; a thrown
 * error or an unreadable directory becomes an empty path or false.
 */
#include "recognition/ModelTable.h"

#include "platform/ProgramPath.h"
#include "recognition/NetHolder.h"

namespace algorithm {

std::string BelowProgramDirectory(const std::string& relative) {
    try {
        const std::string root = platform::ProgramDirectory();
        // An empty root gives an empty path, never the bare relative path.
        if (root.empty()) return std::string();
        return root + relative;
    } catch (...) {
        return std::string();
    }
}

bool LoadModel(NetHolder& holder, const ModelFiles& files) {
    try {
        const std::string folder = BelowProgramDirectory(files.directory);
        if (folder.empty()) return false;
        return holder.Load(folder + files.weights, folder + files.description);
    } catch (...) {
        return false;
    }
}

}  // namespace algorithm
