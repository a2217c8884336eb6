/*
 * Stores the extended SQLite result code alongside the message text.
 */
#include "DatabaseError.h"

namespace yundrive {

DatabaseError::DatabaseError(const std::string& message, int extendedCode)
    : std::runtime_error(message), extendedCode_(extendedCode) {}

}  // namespace yundrive
