#pragma once

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace crashreport {

// A fresh temporary folder, removed with everything in it at the end of the test.
struct TestFolder {
    TestFolder() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("crashreport-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~TestFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace crashreport
