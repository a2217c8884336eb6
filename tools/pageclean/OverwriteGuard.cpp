#include "OverwriteGuard.h"

#include <filesystem>
#include <map>
#include <set>

#include "FileIdentity.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

std::string FolderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

class Inputs {
public:
    void Add(const std::string& path) {
        if (const auto file = IdentityOf(path)) files_.emplace(*file, path);
        AddFolder(FolderOf(path), path);
        // A page reached through a link also lives in the folder the link leads to.
        std::error_code error;
        const fs::path real = fs::canonical(path, error);
        if (!error) AddFolder(FolderOf(real.string()), path);
    }

    const std::string* FileAt(const std::string& path) const { return Find(files_, path); }
    const std::string* FolderAt(const std::string& path) const { return Find(folders_, path); }

private:
    void AddFolder(const std::string& folder, const std::string& input) {
        if (const auto identity = IdentityOf(folder)) folders_.emplace(*identity, input);
    }

    static const std::string* Find(const std::map<FileIdentity, std::string>& known,
                                   const std::string& path) {
        const auto identity = IdentityOf(path);
        if (!identity) return nullptr;
        const auto found = known.find(*identity);
        return found == known.end() ? nullptr : &found->second;
    }

    std::map<FileIdentity, std::string> files_;    // input file -> how it was named
    std::map<FileIdentity, std::string> folders_;  // folder holding an input -> one such input
};

// The folders a batch writes into and the output names each may take there (stems without
// their extension, so a page written under another format is found too).
struct OutputFolder {
    std::string option;  // the option that names it, for the message
    std::set<std::string> stems;
};

void AddOutputs(std::map<std::string, OutputFolder>& folders, const std::string& root,
                const std::string& option, const std::vector<InputFile>& files) {
    if (root.empty()) return;
    folders[root].option = option;
    for (const auto& file : files) {
        if (!file.sameAs.empty()) continue;
        const fs::path stem(file.outputStem);
        OutputFolder& folder = folders[(fs::path(root) / stem.parent_path()).string()];
        folder.option = option;
        folder.stems.insert(stem.filename().string());
    }
}

// An existing file of the folder whose name begins with one of the stems and that is an input.
std::string InputAmongOutputs(const std::string& folder, const std::set<std::string>& stems,
                              const Inputs& inputs) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return "";
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        // Outputs are the stem followed by "-p001", "-left" or the like, or by the extension.
        bool mayBeOutput = false;
        for (size_t end = 1; end <= name.size() && !mayBeOutput; ++end)
            if (end == name.size() || name[end] == '.' || name[end] == '-')
                mayBeOutput = stems.count(name.substr(0, end)) > 0;
        if (!mayBeOutput) continue;
        if (const std::string* input = inputs.FileAt(it->path().string())) return *input;
    }
    return "";
}

}  // namespace

std::string FindOverwrite(const Options& options, const InputListResult& collected) {
    Inputs inputs;
    for (const auto& file : collected.files) inputs.Add(file.path);
    for (const auto& manifest : collected.manifests) inputs.Add(manifest);

    if (!options.jsonPath.empty() && options.jsonPath != "-")
        if (const std::string* input = inputs.FileAt(options.jsonPath))
            return "--json " + options.jsonPath + " is the input " + *input;

    std::map<std::string, OutputFolder> folders;
    AddOutputs(folders, options.outDir, "--out", collected.files);
    AddOutputs(folders, options.annotateDir, "--annotate", collected.files);
    if (!options.reportDir.empty()) {
        folders[options.reportDir].option = "--report";
        AddOutputs(folders, (fs::path(options.reportDir) / "pages").string(), "--report", collected.files);
        AddOutputs(folders, (fs::path(options.reportDir) / "thumbs").string(), "--report", collected.files);
    }
    for (const auto& [folder, outputs] : folders) {
        if (const std::string* input = inputs.FolderAt(folder))
            return outputs.option + " would write into " + folder + ", the folder of the input " + *input;
        const std::string input = InputAmongOutputs(folder, outputs.stems, inputs);
        if (!input.empty())
            return outputs.option + " would write over the input " + input + " (a link to it is in " +
                   folder + ")";
    }
    return "";
}

}  // namespace pageclean
