#pragma once

#include <memory>
#include <string>

#include "DriveDatabase.h"
#include "KeyPair.h"

namespace yundrive {

/// A drive's data folder: the database "yundrive.db" and the private key "account_key.pem"
/// (mode 0600). The storage side keeps its file contents below the same folder.
class DataFolder {
public:
    static constexpr char kDatabaseName[] = "yundrive.db";
    static constexpr char kPrivateKeyName[] = "account_key.pem";

    /// Makes a new drive in `directory`, creating the folder (mode 0700) when missing. Refuses
    /// with std::runtime_error when the folder already holds a drive (its database or key) or
    /// cannot be written; on failure nothing of the new drive is left behind.
    static DataFolder Create(const std::string& directory);

    /// Opens the drive in `directory`. Throws std::runtime_error (or DatabaseError) when the folder,
    /// its database or its key is missing or not a drive's.
    static DataFolder Open(const std::string& directory);

    DataFolder(DataFolder&&) noexcept;
    ~DataFolder();

    const std::string& Directory() const { return directory_; }
    DriveDatabase& Database() { return *database_; }
    /// A second connection to the same database, opened on first use (call it before the
    /// server's threads start), for long reads: in WAL mode they see a consistent state without
    /// holding the first connection's lock, so the writers and everyone else's short requests
    /// need not wait for them.
    DriveDatabase& ReadDatabase();
    const KeyPair& Key() const { return key_; }

private:
    DataFolder(std::string directory, std::unique_ptr<DriveDatabase> database, KeyPair key);

    std::string directory_;
    std::unique_ptr<DriveDatabase> database_;
    std::unique_ptr<DriveDatabase> readDatabase_;
    KeyPair key_;
};

}  // namespace yundrive
