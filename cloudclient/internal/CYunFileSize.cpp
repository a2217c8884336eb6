/*
 * Measures an open stream by seeking to its end and back to its earlier position. Of narrows the
 * result to 32 bits.
 */
#include "internal/CYunFileSize.h"

#include <sys/types.h>

#include <limits>

namespace vornelyun {

std::int64_t CYunFileSize::LengthOf(std::FILE* file) {
    if (!file) return 0;
    const off_t position = ftello(file);
    // A failed ftello or seek counts as length 0.
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(file);
    fseeko(file, position, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::int64_t>(end);
}

std::int32_t CYunFileSize::Of(std::FILE* file) {
    const std::int64_t length = LengthOf(file);
    // For example, 2147483648 bytes gives -1.
    if (length > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(length);
}

}  // namespace vornelyun
