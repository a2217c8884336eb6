#pragma once
#include <cstdint>
#include <cstdio>

namespace vornelyun {

// Length of an open buffered file, measured by seeking to its end and back to the position.
class CYunFileSize {
public:
    // Bytes; 0 for a null file or when the file cannot be measured.
    static std::int64_t LengthOf(std::FILE* file);
    // The length as the drive's 32-bit size: -1 from 2 GiB on (it cannot be carried).
    static std::int32_t Of(std::FILE* file);
};

}  // namespace vornelyun
