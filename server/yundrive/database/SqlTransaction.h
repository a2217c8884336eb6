#pragma once

#include <mutex>

#include "DriveDatabase.h"

namespace yundrive {

/// One write transaction on the drive database: holds the database lock, begins with
/// BEGIN IMMEDIATE (so that a second process waits instead of failing half-way) and rolls back
/// when it is destroyed without Commit(), for instance by an exception.
class SqlTransaction {
public:
    explicit SqlTransaction(DriveDatabase& database);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    /// Makes every change of the transaction durable. Throws DatabaseError.
    void Commit();

    DriveDatabase& Database() { return database_; }

private:
    DriveDatabase& database_;
    std::unique_lock<FairMutex> guard_;
    bool open_ = true;
};

}  // namespace yundrive
