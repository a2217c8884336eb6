/*
 * Reads and writes the users table, taking the database lock for each call. ReadUser maps columns
 * by position in the order both SELECTs list them, so those queries and ReadUser must change
 * together.
 */
#include "UserStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "DatabaseError.h"

namespace yundrive {

namespace {

UserRecord ReadUser(const SqlStatement& row) {
    UserRecord user;
    user.id = row.ColumnInt(0);
    user.username = row.ColumnText(1);
    user.realname = row.ColumnText(2);
    user.passwordHash = row.ColumnText(3);
    user.totalCap = row.ColumnInt(4);
    user.usedCap = row.ColumnInt(5);
    return user;
}

}  // namespace

UserStore::UserStore(DriveDatabase& database) : database_(database) {}

int64_t UserStore::Add(const UserRecord& record, int64_t createdAt) {
    auto guard = database_.Lock();
    // used_cap is written as 0 whatever the record holds, so a new account always starts with
    // nothing stored.
    auto insert = database_.Prepare(
        "INSERT INTO users (username, realname, password_hash, total_cap, used_cap, created_at) "
        "VALUES (?1, ?2, ?3, ?4, 0, ?5)");
    insert.Bind(1, record.username)
        .Bind(2, record.realname)
        .Bind(3, record.passwordHash)
        .Bind(4, record.totalCap)
        .Bind(5, createdAt);
    try {
        insert.Run();
    } catch (const DatabaseError& error) {
        // A duplicate username violates the UNIQUE constraint and becomes a readable message;
        // every other failure, such as a negative total_cap failing its CHECK, is rethrown
        // unchanged.
        if (error.ExtendedCode() == SQLITE_CONSTRAINT_UNIQUE) {
            throw std::runtime_error("a user named \"" + record.username + "\" already exists");
        }
        throw;
    }
    // Read while the lock is still held, so no other insert on this connection can change the last
    // row id in between.
    return database_.LastInsertId();
}

std::optional<UserRecord> UserStore::FindByName(const std::string& username) {
    auto guard = database_.Lock();
    auto query = database_.Prepare(
        "SELECT id, username, realname, password_hash, total_cap, used_cap FROM users WHERE username = ?1");
    query.Bind(1, username);
    if (!query.Step()) return std::nullopt;
    return ReadUser(query);
}

std::optional<UserRecord> UserStore::FindById(int64_t id) {
    auto guard = database_.Lock();
    auto query = database_.Prepare(
        "SELECT id, username, realname, password_hash, total_cap, used_cap FROM users WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return ReadUser(query);
}

}  // namespace yundrive
