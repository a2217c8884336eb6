#pragma once

// A fresh folder below the system's temporary folder for one test, removed with everything in it
// when the object goes. Header-only, so test programs that draw no pages need not link the page
// generator for it.

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

struct ScratchFolder {
    explicit ScratchFolder(const std::string& prefix = "pt-test") {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace testsupport
