/*
 * Creates or opens a drive's data folder, pairing its database connection with the account key
 * pair. Create refuses when either file exists, makes the folder owner-only when missing, then
 * generates the key, creates the database and writes the key file, removing the database again if
 * a later step fails. Open requires the folder and database file, then loads the key.
 */
#include "DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "DatabaseError.h"

namespace yundrive {

namespace fs = std::filesystem;

namespace {

std::string Join(const std::string& directory, const char* name) {
    return (fs::path(directory) / name).string();
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    // SQLite's write-ahead log and shared-memory files sit beside the database and are removed
    // with it.
    fs::remove(path + "-wal", ignored);
    fs::remove(path + "-shm", ignored);
}

}  // namespace

DataFolder::DataFolder(std::string directory, std::unique_ptr<DriveDatabase> database, KeyPair key)
    : directory_(std::move(directory)), database_(std::move(database)), key_(std::move(key)) {}

DataFolder::DataFolder(DataFolder&&) noexcept = default;
DataFolder::~DataFolder() = default;

DataFolder DataFolder::Create(const std::string& directory) {
    const std::string databasePath = Join(directory, kDatabaseName);
    const std::string keyPath = Join(directory, kPrivateKeyName);
    std::error_code error;
    if (fs::exists(databasePath, error) || fs::exists(keyPath, error)) {
        throw std::runtime_error(directory + " already holds a drive");
    }
    if (fs::exists(directory, error)) {
        if (!fs::is_directory(directory, error)) throw std::runtime_error(directory + " is not a folder");
    } else {
        fs::path folder(directory);
        if (!folder.has_filename()) folder = folder.parent_path();  // "data/" names "data"
        // Missing parents are made with default permissions; only the last folder gets mode 0700
        // from the mkdir below.
        if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), error);
        // The folder holds the private key and the password hashes: owner only.
        if (::mkdir(folder.c_str(), 0700) != 0) {
            throw std::runtime_error("cannot create the folder " + directory + ": " + std::strerror(errno));
        }
    }

    // The key is generated before any file exists, so a failure here leaves nothing to clean up.
    KeyPair key = KeyPair::Generate();
    std::unique_ptr<DriveDatabase> database;
    try {
        database = std::make_unique<DriveDatabase>(databasePath, DriveDatabase::OpenMode::CreateNew);
    } catch (const DatabaseError&) {
        // The file was created (a DatabaseError comes only after that) but could not be set up.
        RemoveQuietly(databasePath);
        throw;
    }
    try {
        key.WritePrivateKeyFile(keyPath);
    } catch (...) {
        // The connection is closed before its files are removed.
        database.reset();
        RemoveQuietly(databasePath);
        throw;
    }
    return DataFolder(directory, std::move(database), std::move(key));
}

DataFolder DataFolder::Open(const std::string& directory) {
    std::error_code error;
    if (!fs::is_directory(directory, error)) throw std::runtime_error("no data folder at " + directory);
    const std::string databasePath = Join(directory, kDatabaseName);
    if (!fs::is_regular_file(databasePath, error)) {
        throw std::runtime_error(directory + " holds no drive (no " + kDatabaseName + "; run yundrive init)");
    }
    // The database is opened, with its identity check and pending upgrades, before the key is
    // loaded; if loading the key throws, the unique_ptr closes the connection.
    auto database = std::make_unique<DriveDatabase>(databasePath, DriveDatabase::OpenMode::OpenExisting);
    KeyPair key = KeyPair::LoadPrivateKeyFile(Join(directory, kPrivateKeyName));
    return DataFolder(directory, std::move(database), std::move(key));
}

DriveDatabase& DataFolder::ReadDatabase() {
    // Not guarded by any lock, so the first call must come before other threads can reach it.
    if (!readDatabase_) {
        readDatabase_ = std::make_unique<DriveDatabase>(Join(directory_, kDatabaseName),
                                                        DriveDatabase::OpenMode::OpenExisting);
    }
    return *readDatabase_;
}

}  // namespace yundrive
