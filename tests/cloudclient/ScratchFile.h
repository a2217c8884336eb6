#pragma once
#include <string>

// A file in /tmp with the given content, removed when the object goes away.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& content);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    std::wstring WidePath() const { return std::wstring(path_.begin(), path_.end()); }
    // The file's content now.
    std::string Read() const;

private:
    std::string path_;
};
