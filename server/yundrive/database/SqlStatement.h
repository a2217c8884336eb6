#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace yundrive {

/// One prepared SQLite statement. Values only ever enter SQL through the Bind calls, never by
/// building SQL text. Move-only; finalised on destruction. Parameter and column indexes are as
/// in SQLite: parameters from 1, columns from 0.
class SqlStatement {
public:
    /// Prepares `sql` (one statement, constant text) on `db`. Throws DatabaseError.
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&&) = delete;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    /// Binds a text (bytes are copied; any content, including zero bytes, is kept).
    SqlStatement& Bind(int index, const std::string& value);
    /// Binds a 64-bit integer.
    SqlStatement& Bind(int index, int64_t value);

    /// Runs one step. True when a result row is ready to be read, false when the statement is
    /// done. Throws DatabaseError on failure (a constraint violation included).
    bool Step();

    /// Runs the statement to its end, ignoring rows.
    void Run();

    /// Makes the statement ready to run again with new bindings.
    void Reset();

    /// Integer value of column `index` of the current row (0 for NULL).
    int64_t ColumnInt(int index) const;
    /// Text value of column `index` of the current row (empty for NULL).
    std::string ColumnText(int index) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

}  // namespace yundrive
