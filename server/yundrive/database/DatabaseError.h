#pragma once

#include <stdexcept>
#include <string>

namespace yundrive {

/// A failed SQLite call: the message names what was being done and SQLite's own text.
class DatabaseError : public std::runtime_error {
public:
    /// `extendedCode` is SQLite's extended result code (a primary code is also accepted).
    DatabaseError(const std::string& message, int extendedCode);

    /// SQLite's primary result code of the failed call (for example SQLITE_CONSTRAINT).
    int Code() const { return extendedCode_ & 0xff; }
    /// SQLite's extended result code (for example SQLITE_CONSTRAINT_UNIQUE).
    int ExtendedCode() const { return extendedCode_; }

private:
    int extendedCode_;
};

}  // namespace yundrive
