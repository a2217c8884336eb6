/*
 * Builds a crash report's companion files from what the system exposes directly. DescribeSystem
 * reads uname, sysconf, statvfs and files under /proc and /etc into text. RecentLogFiles expands
 * plain paths and single-level glob patterns into recently changed regular files.
 * WriteSystemReport writes that text and the tail of each found log into the output folder. Parts
 * that cannot be read are left out of the text or the list.
 */
#include "core/SystemReport.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fnmatch.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ProgramPath.h"
#include "platform/SystemNames.h"

namespace fs = std::filesystem;

namespace tarnsoft {
namespace {

// A missing file yields an empty string; each line read is indented by two spaces.
std::string FirstLines(const std::string& path, int lines) {
    std::ifstream in(path);
    std::string out;
    std::string line;
    for (int i = 0; i < lines && std::getline(in, line); ++i) out += "  " + line + "\n";
    return out;
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

}  // namespace

std::string DescribeSystem() {
    std::ostringstream text;
    const std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", std::localtime(&now));
    text << "time:      " << when << "\n";
    text << "user:      " << platform::UserName() << "@" << platform::ComputerName() << "\n";
    utsname name{};
    if (::uname(&name) == 0)
        text << "kernel:    " << name.sysname << " " << name.release << " " << name.version << " "
             << name.machine << "\n";
    text << "processor: " << CpuModel() << " (" << ::sysconf(_SC_NPROCESSORS_ONLN) << " online)\n";
    text << "program:   " << platform::ProgramDirectory() << "\n";
    struct statvfs disk {};
    if (::statvfs(platform::ProgramDirectory().c_str(), &disk) == 0)
        text << "disk free: " << (static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize >> 20)
             << " MiB beside the program\n";
    text << "load:\n" << FirstLines("/proc/loadavg", 1);
    text << "memory:\n" << FirstLines("/proc/meminfo", 5);
    text << "distribution:\n" << FirstLines("/etc/os-release", 12);
    return text.str();
}

std::vector<std::string> RecentLogFiles(const std::vector<std::string>& patterns, int maxAgeDays) {
    std::vector<std::string> found;
    // A negative age counts as 0, so oldest is now; 7 days reaches back 168 hours.
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::hours(24) * std::max(0, maxAgeDays);
    for (const auto& pattern : patterns) {
        const fs::path path(pattern);
        std::vector<fs::path> candidates;
        std::error_code error;
        if (pattern.find_first_of("*?[") == std::string::npos) {
            candidates.push_back(path);
        } else {
            for (const auto& entry : fs::directory_iterator(path.parent_path(), error))
                if (::fnmatch(path.filename().c_str(), entry.path().filename().c_str(), 0) == 0)
                    candidates.push_back(entry.path());
        }
        for (const auto& candidate : candidates) {
            if (!fs::is_regular_file(candidate, error)) continue;
            const auto changed = fs::last_write_time(candidate, error);
            if (!error && changed >= oldest) found.push_back(candidate.string());
        }
    }
    // Sorting lets unique drop a file that two patterns both matched.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::string> WriteSystemReport(const CollectionSettings& settings) {
    std::vector<std::string> written;
    const fs::path folder(settings.outputFolder);
    std::error_code error;
    // A failure here is not reported; the files then fail to open and stay out of the returned
    // list.
    fs::create_directories(folder, error);
    const fs::path system = folder / "system.txt";
    {
        std::ofstream out(system);
        out << DescribeSystem();
        if (out) written.push_back(system.string());
    }
    for (const auto& log : RecentLogFiles(settings.logPatterns, settings.logMaxAgeDays)) {
        std::ifstream in(log, std::ios::binary);
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        // Copies at most logTailBytes from the end: with the 2 MiB default, a 5 MiB log starts at
        // 3 MiB and a 1 MiB log at 0.
        const std::streamoff start = std::max<std::streamoff>(0, size - settings.logTailBytes);
        in.seekg(start);
        fs::path copy = folder / fs::path(log).filename();
        // Logs from different folders with the same name become app-2.log, app-3.log and so on
        // instead of overwriting each other.
        for (int n = 2; fs::exists(copy, error); ++n)
            copy = folder / (fs::path(log).stem().string() + "-" + std::to_string(n) +
                             fs::path(log).extension().string());
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
        if (out) written.push_back(copy.string());
    }
    return written;
}

}  // namespace tarnsoft
