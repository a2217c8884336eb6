#pragma once

// The pages of a batch: files named on the command line, image files found in folders and the
// lines of @manifest files, in a deterministic order, optionally cut to one shard.

#include <string>
#include <vector>

namespace pageclean {

struct InputFile {
    std::string path;        // as given, or folder + relative path
    std::string outputStem;  // relative output name without extension, unique within the batch
    std::string sameAs;      // non-empty: the earlier mention of the same file, which alone is processed
    size_t item = 0;         // 1-based place in the whole input list, whatever the shard
};

struct InputListResult {
    std::vector<InputFile> files;
    std::vector<std::string> manifests;  // the @lists read, as named
    std::vector<std::string> errors;     // arguments that named nothing usable
};

// True for the file extensions pageclean reads (case-insensitive): png, tif, tiff, jpg, jpeg,
// bmp, pgm, ppm, pbm, pnm, webp.
bool HasImageExtension(const std::string& path);

// Expands the arguments in order: a file is taken as it is (its kind is checked on reading); a
// folder contributes its image files, recursively, sorted by their relative path; "@list.txt"
// contributes one path per line (blank lines and lines starting with '#' are skipped; relative
// paths are taken relative to the manifest's folder). Output stems keep a folder's relative
// sub-folders; a stem that occurs twice gets "~2", "~3", ... in input order (the first "~N" not
// taken by another stem, compared without case), so every page of the batch has its own outputs
// whatever the shard. A file met again, by the same path or through a link (same device and
// inode), stays in the list at that place with sameAs naming its first mention and takes no
// output name: it is processed once.
InputListResult CollectInputs(const std::vector<std::string>& arguments);

// The shard-th (1-based) of shardCount slices: files whose position in the full list is
// shard - 1 modulo shardCount. Every file is in exactly one shard, and each shard's order is the
// full list's order.
std::vector<InputFile> SelectShard(const std::vector<InputFile>& files, int shard, int shardCount);

}  // namespace pageclean
