/*
 * Wraps one prepared SQLite statement: Bind fills parameters, Step advances one row, and the
 * Column readers read the current row. Every failing SQLite call throws DatabaseError with the
 * code and the connection's error text.
 */
#include "SqlStatement.h"

#include <sqlite3.h>

#include "DatabaseError.h"

namespace yundrive {

namespace {

[[noreturn]] void Fail(sqlite3* db, int code, const char* what) {
    throw DatabaseError(std::string("database ") + what + " failed: " + sqlite3_errmsg(db), code);
}

}  // namespace

SqlStatement::SqlStatement(sqlite3* db, const char* sql) : db_(db), statement_(nullptr) {
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    if (rc != SQLITE_OK) Fail(db_, rc, "prepare");
}

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

// The moved-from object keeps a null statement, which its destructor finalizes harmlessly since
// sqlite3_finalize accepts null.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept : db_(other.db_), statement_(other.statement_) {
    other.statement_ = nullptr;
}

SqlStatement& SqlStatement::Bind(int index, const std::string& value) {
    const int rc =
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(db_, rc, "bind");
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, int64_t value) {
    const int rc = sqlite3_bind_int64(statement_, index, value);
    if (rc != SQLITE_OK) Fail(db_, rc, "bind");
    return *this;
}

bool SqlStatement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, "step");
}

void SqlStatement::Run() {
    // Steps until SQLITE_DONE, discarding any rows; meant for statements that return none.
    while (Step()) {
    }
}

void SqlStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int64_t SqlStatement::ColumnInt(int index) const { return sqlite3_column_int64(statement_, index); }

std::string SqlStatement::ColumnText(int index) const {
    const auto* text = sqlite3_column_text(statement_, index);
    // A NULL column reads as an empty string.
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement_, index)));
}

}  // namespace yundrive
