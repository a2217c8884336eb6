/*
 * Turns the command-line arguments into the batch's ordered page list. CollectInputs feeds each
 * argument to one Collector: AddArgument sends "@name" to AddManifest, a folder to AddFolder and
 * anything else to Add, and manifest lines come back through AddArgument, so the three kinds nest.
 * Add records each file and marks a repeat through its identity. Finish must run last: it numbers
 * every entry and renames repeated stems, and SelectShard then cuts the finished list without
 * changing any item or stem.
 */
#include "InputList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "FileIdentity.h"

namespace fs = std::filesystem;

namespace pageclean {
namespace {

// Goes through unsigned char because std::tolower is undefined for negative char values, which
// non-ASCII bytes give where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Output stem of a path relative to its folder: sub-folders kept, extension dropped.
std::string StemOf(const fs::path& relative) {
    // For a folder entry "sub/p1.png" gives "sub/p1", with '/' between parts; a file named
    // directly passes only its file name, so "scans/p1.png" gives "p1".
    fs::path stem = relative.parent_path() / relative.stem();
    return stem.generic_string();
}

class Collector {
public:
    // manifestDepth is the number of manifests enclosing this argument, 0 on the command line; a
    // lone "@" is looked up as a path.
    void AddArgument(const std::string& argument, int manifestDepth) {
        if (argument.size() > 1 && argument[0] == '@') {
            AddManifest(argument.substr(1), manifestDepth);
            return;
        }
        std::error_code error;
        const fs::file_status status = fs::status(argument, error);
        if (error || !fs::exists(status)) {
            result_.errors.push_back(argument + ": no such file or folder");
            return;
        }
        if (fs::is_directory(status)) {
            AddFolder(argument);
            return;
        }
        Add(argument, StemOf(fs::path(argument).filename()));
    }

    InputListResult Finish() {
        // Give repeated stems their own names, in input order.
        std::map<std::string, int> seen;
        // taken holds, lower-cased, every stem a processed file brings, so a generated "~N" name
        // cannot land on a stem that a later file already carries.
        std::set<std::string> taken;
        for (const auto& file : result_.files)
            if (file.sameAs.empty()) taken.insert(Lower(file.outputStem));
        std::set<std::string> used;
        // Items are numbered before any renaming and include repeated files, so item is each
        // entry's place in the full list.
        for (size_t i = 0; i < result_.files.size(); ++i) result_.files[i].item = i + 1;
        for (auto& file : result_.files) {
            if (!file.sameAs.empty()) continue;
            const std::string key = Lower(file.outputStem);
            // The first file with a stem, ignoring case, keeps it. Example: stems "a", "A", "a~2":
            // "A" finds "a" used, tries "A~2", which taken holds as "a~2", and gets "A~3"; "a~2"
            // then keeps its own.
            if (used.insert(key).second) continue;
            int n = ++seen[key];
            std::string candidate;
            do {
                candidate = file.outputStem + "~" + std::to_string(++n);
            } while (taken.count(Lower(candidate)) || used.count(Lower(candidate)));
            seen[key] = n;
            used.insert(Lower(candidate));
            file.outputStem = candidate;
        }
        return std::move(result_);
    }

private:
    // A file for which IdentityOf gives nothing is never matched with another. emplace keeps the
    // first path per identity, so a later mention gets sameAs set to it but keeps its own place in
    // the list.
    void Add(const std::string& path, const std::string& stem) {
        InputFile file{path, stem, "", 0};
        if (const auto identity = IdentityOf(path)) {
            const auto first = firstMention_.emplace(*identity, path);
            if (!first.second) file.sameAs = first.first->second;
        }
        result_.files.push_back(std::move(file));
    }

    void AddFolder(const std::string& folder) {
        std::vector<fs::path> found;
        std::error_code error;
        // Unreadable sub-folders are skipped rather than failing the walk; failing to open the
        // folder itself reports it and adds nothing.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        if (error) {
            result_.errors.push_back(folder + ": cannot read the folder: " + error.message());
            return;
        }
        for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error) break;
            std::error_code kindError;
            if (it->is_regular_file(kindError) && HasImageExtension(it->path().string()))
                found.push_back(fs::relative(it->path(), folder, kindError));
        }
        std::sort(found.begin(), found.end());
        if (found.empty()) result_.errors.push_back(folder + ": no image files in the folder");
        for (const auto& relative : found) Add((fs::path(folder) / relative).string(), StemOf(relative));
    }

    void AddManifest(const std::string& manifest, int depth) {
        // With the command line at depth 0, a chain of nine manifests is read and the tenth is
        // refused.
        if (depth > 8) {
            result_.errors.push_back("@" + manifest + ": manifests nested too deeply");
            return;
        }
        std::ifstream in(manifest);
        if (!in) {
            result_.errors.push_back("@" + manifest + ": cannot read the manifest");
            return;
        }
        // A manifest that names itself, directly or through others, would be read again for every
        // mention down to the depth limit: a few mentions make that thousands of reads and as
        // many copies of its pages. Such a mention is refused.
        std::error_code error;
        const fs::path identity = fs::weakly_canonical(fs::path(manifest), error);
        // reading_ holds only the manifests enclosing this one, so a manifest named twice side by
        // side is read twice and its files become sameAs repeats; only a mention inside its own
        // chain is refused.
        if (std::find(reading_.begin(), reading_.end(), identity) != reading_.end()) {
            result_.errors.push_back("@" + manifest + ": the manifest names itself");
            return;
        }
        reading_.push_back(identity);
        result_.manifests.push_back(manifest);
        const fs::path base = fs::path(manifest).parent_path();
        std::string line;
        while (std::getline(in, line)) {
            line = Trim(line);
            if (line.empty() || line[0] == '#') continue;
            const bool nested = line[0] == '@';
            fs::path entry(nested ? line.substr(1) : line);
            if (entry.is_relative() && !base.empty()) entry = base / entry;
            AddArgument((nested ? "@" : "") + entry.string(), depth + 1);
        }
        reading_.pop_back();
    }

    InputListResult result_;
    // The first path under which each file was met.
    std::map<FileIdentity, std::string> firstMention_;
    // The manifests being read, outermost first.
    std::vector<fs::path> reading_;
};

}  // namespace

bool HasImageExtension(const std::string& path) {
    static const std::set<std::string> kinds = {".png", ".tif", ".tiff", ".jpg", ".jpeg", ".bmp",
                                                ".pgm", ".ppm", ".pbm",  ".pnm", ".webp"};
    // Only the last extension counts, compared lower-cased: "p1.TIF" matches, "p1.png.bak" does
    // not.
    return kinds.count(Lower(fs::path(path).extension().string())) > 0;
}

InputListResult CollectInputs(const std::vector<std::string>& arguments) {
    Collector collector;
    for (const auto& argument : arguments) collector.AddArgument(argument, 0);
    return collector.Finish();
}

std::vector<InputFile> SelectShard(const std::vector<InputFile>& files, int shard, int shardCount) {
    std::vector<InputFile> slice;
    // Out-of-range shard numbers give an empty slice. Example: ten files, shard 2 of 3, take
    // indices 1, 4 and 7, which are items 2, 5 and 8.
    if (shardCount < 1 || shard < 1 || shard > shardCount) return slice;
    for (size_t i = static_cast<size_t>(shard - 1); i < files.size(); i += static_cast<size_t>(shardCount))
        slice.push_back(files[i]);
    return slice;
}

}  // namespace pageclean
