#pragma once

#include <mutex>

#include <string>
#include "FairMutex.h"

#include "SqlStatement.h"

struct sqlite3;

namespace yundrive {

/// The drive's SQLite database: one connection, the schema and its upgrades, and the lock that
/// serialises its use by the server's worker threads.
///
/// The schema is a list of numbered steps (PRAGMA user_version counts the applied ones); a new
/// part of the drive (the file tables of the storage service) adds a step and its own store
/// class on top of this connection. The database runs in WAL mode with a busy timeout, so a
/// second process (`yundrive adduser` while `yundrive serve` runs) can write at the same time.
///
/// Thread use: the stores take `Lock()` around each of their operations; statements are only
/// prepared and stepped while it is held.
class DriveDatabase {
public:
    enum class OpenMode {
        CreateNew,     ///< the file must not exist; it is created (mode 0600) with the full schema
        OpenExisting,  ///< the file must exist and be a drive database; pending upgrades are applied
    };

    /// Opens or creates the database file at `path`. Throws DatabaseError (not a drive database,
    /// made by a newer program, SQLite failures) or std::runtime_error (file exists / missing).
    DriveDatabase(const std::string& path, OpenMode mode);
    ~DriveDatabase();
    DriveDatabase(const DriveDatabase&) = delete;
    DriveDatabase& operator=(const DriveDatabase&) = delete;

    /// The lock that must be held while statements of this connection are used.
    std::unique_lock<FairMutex> Lock();

    /// Prepares one constant SQL statement. Call with `Lock()` held.
    SqlStatement Prepare(const char* sql);

    /// Row id of the last successful INSERT on this connection. Call with `Lock()` held.
    int64_t LastInsertId() const;

    /// Number of rows changed by the last statement. Call with `Lock()` held.
    int Changes() const;

    /// Schema version of the open database (number of applied schema steps).
    int SchemaVersion();

private:
    void Configure();
    void CheckIdentity(OpenMode mode);
    void Upgrade();
    void ExecuteScript(const char* script);

    std::string path_;
    sqlite3* db_ = nullptr;
    FairMutex mutex_;
};

}  // namespace yundrive
