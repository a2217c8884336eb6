#include "DriveDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "DatabaseError.h"

namespace yundrive {

namespace {

/// How long a statement waits for another connection's write lock before it fails, milliseconds.
constexpr int kBusyTimeoutMs = 5000;

/// Marks the file as a drive database (PRAGMA application_id; "YunD" in ASCII).
constexpr int64_t kApplicationId = 0x59756e44;

/// Schema steps in order; step k (from 1) ends by setting user_version to k. Never edit a step
/// that has shipped: add a new one.
const char* const kSchemaSteps[] = {
    // 1: accounts and login tokens.
    "BEGIN IMMEDIATE;"
    "PRAGMA application_id = 1500868164;"
    "CREATE TABLE users ("
    "  id            INTEGER PRIMARY KEY,"
    "  username      TEXT    NOT NULL UNIQUE,"
    "  realname      TEXT    NOT NULL DEFAULT '',"
    "  password_hash TEXT    NOT NULL,"
    "  total_cap     INTEGER NOT NULL CHECK (total_cap >= 0),"
    "  used_cap      INTEGER NOT NULL DEFAULT 0 CHECK (used_cap >= 0),"
    "  created_at    INTEGER NOT NULL"
    ");"
    "CREATE TABLE tokens ("
    "  token_hash TEXT    PRIMARY KEY,"
    "  user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    "  issued_at  INTEGER NOT NULL,"
    "  expires_at INTEGER NOT NULL"
    ");"
    "CREATE INDEX tokens_by_expiry ON tokens(expires_at);"
    "PRAGMA user_version = 1;"
    "COMMIT;",
    // 2: each user's tree of folders and files. Ids are random texts; "-1" names a user's root,
    // which has no row (its change time lives with the user).
    "BEGIN IMMEDIATE;"
    "CREATE TABLE items ("
    "  id          TEXT    PRIMARY KEY,"
    "  owner       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    "  parent_id   TEXT    NOT NULL,"
    "  name        TEXT    NOT NULL,"
    "  kind        TEXT    NOT NULL CHECK (kind IN ('file', 'folder')),"
    "  size        INTEGER NOT NULL DEFAULT 0 CHECK (size >= 0),"
    "  md5         TEXT    NOT NULL DEFAULT '',"
    "  is_lock     TEXT    NOT NULL DEFAULT 'n',"
    "  update_time INTEGER NOT NULL,"
    "  UNIQUE (owner, parent_id, name)"
    ");"
    "ALTER TABLE users ADD COLUMN root_update_time INTEGER NOT NULL DEFAULT 0;"
    "PRAGMA user_version = 2;"
    "COMMIT;",
    // 3: the number of items each user holds, kept with the user so that the item limit is
    // checked without counting rows.
    "BEGIN IMMEDIATE;"
    "ALTER TABLE users ADD COLUMN item_count INTEGER NOT NULL DEFAULT 0;"
    "UPDATE users SET item_count = (SELECT COUNT(*) FROM items WHERE items.owner = users.id);"
    "PRAGMA user_version = 3;"
    "COMMIT;",
};
constexpr int kSchemaVersion = static_cast<int>(sizeof(kSchemaSteps) / sizeof(kSchemaSteps[0]));

static_assert(kApplicationId == 1500868164, "schema step 1 writes the application id literally");

/// Creates an empty file readable only by the owner, failing when it exists. SQLite gives its
/// -wal and -shm files the same permissions.
void CreatePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
    ::close(fd);
}

}  // namespace

DriveDatabase::DriveDatabase(const std::string& path, OpenMode mode) : path_(path) {
    if (mode == OpenMode::CreateNew) CreatePrivateFile(path);
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open database " + path + ": " + message, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    try {
        CheckIdentity(mode);
        Configure();
        Upgrade();
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

DriveDatabase::~DriveDatabase() { sqlite3_close(db_); }

std::unique_lock<FairMutex> DriveDatabase::Lock() { return std::unique_lock<FairMutex>(mutex_); }

SqlStatement DriveDatabase::Prepare(const char* sql) { return SqlStatement(db_, sql); }

int64_t DriveDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int DriveDatabase::Changes() const { return sqlite3_changes(db_); }

int DriveDatabase::SchemaVersion() {
    auto guard = Lock();
    auto query = Prepare("PRAGMA user_version");
    return query.Step() ? static_cast<int>(query.ColumnInt(0)) : 0;
}

void DriveDatabase::CheckIdentity(OpenMode mode) {
    if (mode == OpenMode::CreateNew) return;
    int64_t applicationId = 0;
    try {
        auto query = Prepare("PRAGMA application_id");
        if (query.Step()) applicationId = query.ColumnInt(0);
    } catch (const DatabaseError& error) {
        throw DatabaseError(path_ + " is not a yundrive database (" + error.what() + ")",
                            error.ExtendedCode());
    }
    if (applicationId != kApplicationId) {
        throw DatabaseError(path_ + " is not a yundrive database", SQLITE_NOTADB);
    }
}

void DriveDatabase::Configure() {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    auto wal = Prepare("PRAGMA journal_mode = WAL");
    wal.Run();
    ExecuteScript("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
}

void DriveDatabase::Upgrade() {
    const int version = SchemaVersion();
    if (version > kSchemaVersion) {
        throw DatabaseError(
            path_ + " was written by a newer yundrive (schema " + std::to_string(version) + ")",
            SQLITE_MISMATCH);
    }
    for (int step = version; step < kSchemaVersion; ++step) ExecuteScript(kSchemaSteps[step]);
}

void DriveDatabase::ExecuteScript(const char* script) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, script, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DatabaseError("database schema update failed: " + message, rc);
    }
}

}  // namespace yundrive
