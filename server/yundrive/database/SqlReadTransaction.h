#pragma once

#include <mutex>

#include "DriveDatabase.h"

namespace yundrive {

/// One read transaction on a drive database connection: holds the connection's lock, and every
/// statement in it sees the database as it was at one moment (in WAL mode, while writers on
/// another connection go on). Ends when it is destroyed.
class SqlReadTransaction {
public:
    explicit SqlReadTransaction(DriveDatabase& database);
    ~SqlReadTransaction();
    SqlReadTransaction(const SqlReadTransaction&) = delete;
    SqlReadTransaction& operator=(const SqlReadTransaction&) = delete;

private:
    DriveDatabase& database_;
    std::unique_lock<FairMutex> guard_;
};

}  // namespace yundrive
