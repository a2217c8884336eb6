// pageclean's outside inputs: its arguments and its @manifest files.
//
// Input layout: byte 0 chooses the reader (even: arguments, odd: manifest); arguments are the
// rest split at NUL bytes. A manifest's lines are read relative to a scratch folder holding two
// pages; absolute lines and lines climbing out with ".." are dropped before the manifest is
// written, so that a run never walks the machine's own folders.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "CommandLine.h"
#include "InputList.h"

namespace {

std::vector<std::string> SplitAt(const char* text, std::size_t size, char separator) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == separator)
            parts.emplace_back();
        else
            parts.back().push_back(text[i]);
    }
    return parts;
}

std::vector<pageclean::InputFile> ThreeFiles() {
    std::vector<pageclean::InputFile> files;
    for (const char* stem : {"a", "b", "c"}) {
        pageclean::InputFile file;
        file.path = std::string(stem) + ".png";
        file.outputStem = stem;
        file.item = files.size() + 1;
        files.push_back(file);
    }
    return files;
}

void ParseArguments(const char* text, std::size_t size) {
    pageclean::Options options;
    std::string error;
    if (pageclean::ParseCommandLine(SplitAt(text, size, '\0'), options, error) && options.shardCount > 0)
        pageclean::SelectShard(ThreeFiles(), options.shard, options.shardCount);
}

// A folder with a few pages for the manifests to name, removed when the process ends.
struct ScratchPages {
    ScratchPages()
        : folder(std::filesystem::temp_directory_path() / ("fuzz-pageclean-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder / "pages" / "sub");
        for (const char* name : {"pages/a.png", "pages/sub/a.png", "b.tif"})
            std::ofstream(folder / name) << "x";
    }
    ~ScratchPages() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

const std::filesystem::path& ScratchFolder() {
    static const ScratchPages pages;
    return pages.folder;
}

void ReadManifest(const char* text, std::size_t size) {
    std::string kept;
    for (const std::string& line : SplitAt(text, size, '\n')) {
        // As the reader sees it: blanks around it trimmed, a nested manifest's "@" taken off.
        const std::size_t start = line.find_first_not_of(" \t\r@");
        if (start != std::string::npos && line[start] == '/') continue;
        if (line.find("..") != std::string::npos) continue;
        kept += line;
        kept += '\n';
    }
    const std::filesystem::path manifest = ScratchFolder() / "list.txt";
    {
        std::ofstream out(manifest, std::ios::binary);
        out << kept;
    }
    const pageclean::InputListResult result = pageclean::CollectInputs({"@" + manifest.string()});
    pageclean::SelectShard(result.files, 2, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 0)
        ParseArguments(text, size - 1);
    else
        ReadManifest(text, size - 1);
    return 0;
}
