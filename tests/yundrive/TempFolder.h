#pragma once

#include <string>

namespace yundrive::test {

/// A fresh folder below the system's temporary folder, removed with everything in it when the
/// object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    /// Path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// The whole content of a file as bytes (empty when it cannot be read).
std::string ReadFileBytes(const std::string& path);

/// Writes `bytes` to a file, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace yundrive::test
