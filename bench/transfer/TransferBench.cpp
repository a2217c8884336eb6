// Upload and download throughput of the cloud client's transfers against the curl command-line
// tool doing the same PUT and GET against the same drive server, with the peak memory of both.
//
//   transfer_bench --server URL --user NAME --password TEXT --mib 256,1024 --runs 5 --work DIR
//
// The account key comes from the client's settings (VORNELYUN_ACCOUNT_RSA_* in the environment).
// Each transfer runs in a process of its own (this program in a child mode for ours, curl for
// theirs), so the wall time and the peak resident memory (the child's VmHWM) of both are
// measured alike. Runs alternate which tool goes first; the first run of each size is a warm-up
// and not counted. Every uploaded file is checked (size and MD5 by the server) and every
// downloaded file once per size (MD5), then deleted.
#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VornelYunInterface.h"

extern char** environ;

namespace {

constexpr const wchar_t* kFolder = L"/transfer-bench";
constexpr const wchar_t* kComputerName = L"bench";
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::int32_t kDownloadLimitSeconds = 0;  // none: the low-speed abort still applies

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

struct Measured {
    double seconds = 0;
    long peakKiB = 0;
    int exitCode = -1;
};

// The peak resident memory of the running process `pid` (VmHWM), KiB; 0 when unreadable.
long PeakKiBOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Runs `arguments` (argv[0] is the program, looked up on PATH) and measures it.
//
// The peak memory is the child's own VmHWM, read every few milliseconds while it runs (the last
// reading before it ends). getrusage's maxrss cannot serve: a spawned child starts as a copy of
// this process, and its maxrss keeps this process's size as a floor across the exec.
Measured RunMeasured(const std::vector<std::string>& arguments) {
    constexpr auto kPollInterval = std::chrono::milliseconds(5);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Measured m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return m;
    int status = 0;
    for (;;) {
        // Reading before reaping: the process (a zombie at worst) still has its status file.
        const long peak = PeakKiBOf(pid);
        if (peak > 0) m.peakKiB = peak;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

std::string Md5OfFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::vector<char> chunk(kMiB);
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (file.gcount() > 0)
            EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(file.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// A file of `mib` MiB of pseudo-random bytes (kept when it is there already with that size).
std::string SourceFile(const std::string& work, std::size_t mib) {
    const std::string path = work + "/source-" + std::to_string(mib) + "MiB.bin";
    std::ifstream existing(path, std::ios::binary | std::ios::ate);
    if (existing && static_cast<std::size_t>(existing.tellg()) == mib * kMiB) return path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> chunk(kMiB / sizeof(std::uint64_t));
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < mib; ++i) {
        for (auto& word : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(kMiB));
    }
    return path;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Child modes: one transfer, exit status 0 on success.
int UploadChild(char** argv) {
    const std::wstring server = Wide(argv[2]);
    VornelYunOS os(server);
    os.SetAccessToken(Wide(argv[3]), kComputerName);
    VornelYunFileService files(server);
    os.InitYunService(files);
    UploadYunFileTransfer upload(files);
    upload.Init(Wide(argv[6]), Wide(argv[4]), Wide(argv[5]), 0, true);
    const int result = upload.Transfer();
    if (result != 0) std::cerr << "upload: " << result << " " << Narrow(upload.GetLastErrorMsg()) << "\n";
    return result == 0 ? 0 : 1;
}

int DownloadChild(char** argv) {
    const std::wstring server = Wide(argv[2]);
    VornelYunOS os(server);
    VornelYunFileService files(server);
    os.InitYunService(files);
    DownloadYunFileTransfer download(files);
    download.Init(Wide(argv[4]), Wide(argv[3]), kDownloadLimitSeconds);
    const int result = download.Transfer();
    if (result != 0) std::cerr << "download: " << result << " " << Narrow(download.GetLastErrorMsg()) << "\n";
    return result == 0 ? 0 : 1;
}

struct Options {
    std::string server, user, password, work, self, curl = "curl";
    std::vector<std::size_t> mibs{256, 1024};
    int runs = 5;
};

struct Samples {
    std::vector<double> mibPerSecond;
    std::vector<double> peakMiB;
};

int Bench(const Options& o) {
    VornelYunOS os(Wide(o.server));
    if (os.Login(Wide(o.user), Wide(o.password), kComputerName) != 0) {
        std::cerr << "login failed\n";
        return 1;
    }
    const std::string token = Narrow(os.GetToken());
    VornelYunFileService files(Wide(o.server));
    os.InitYunService(files);
    std::wstring folderId;
    if (files.EnsureYunDirExist(kFolder, folderId, nullptr, FileNodeInfo::Normal) != 0) {
        std::cerr << "cannot make the bench folder: " << Narrow(files.GetLastErrorMsg()) << "\n";
        return 1;
    }
    const std::string createUrl = o.server + "/openapi/storage/storageService/create/" + Narrow(folderId);

    std::printf("%-6s %-9s %-5s %12s %12s %12s %14s\n", "size", "direction", "tool", "median MiB/s",
                "min MiB/s", "max MiB/s", "peak RSS MiB");
    for (const std::size_t mib : o.mibs) {
        const std::string source = SourceFile(o.work, mib);
        const std::string sourceMd5 = Md5OfFile(source);
        std::map<std::string, Samples> samples;  // "upload ours", ...
        for (int run = 0; run <= o.runs; ++run) {
            const bool counted = run > 0;  // run 0 warms caches and the server
            const std::vector<std::string> order =
                run % 2 ? std::vector<std::string>{"curl", "ours"} : std::vector<std::string>{"ours", "curl"};
            for (const std::string& tool : order) {
                const std::wstring name =
                    Wide(tool + "-" + std::to_string(mib) + "-" + std::to_string(run) + ".bin");
                Measured up;
                if (tool == "ours") {
                    up = RunMeasured(
                        {o.self, "upload", o.server, token, Narrow(folderId), Narrow(name), source});
                } else {
                    up = RunMeasured({o.curl,
                                      "-sS",
                                      "--fail",
                                      "-o",
                                      "/dev/null",
                                      "-T",
                                      source,
                                      "-H",
                                      "x-openapi-type: file",
                                      "-H",
                                      "x-openapi-name: " + Narrow(CVornelYunFileTransfer::EscapeStr(name)),
                                      "-H",
                                      "x-openapi-size: " + std::to_string(mib * kMiB),
                                      "-H",
                                      "x-openapi-islock: n",
                                      "-H",
                                      "x-openapi-force: true",
                                      "-H",
                                      "x-openapi-computername: bench",
                                      "-H",
                                      "Authorization: Bearer " + token,
                                      createUrl});
                }
                FileNodeInfo node;
                const int found = files.GetFileInfoByPath(std::wstring(kFolder) + L"/" + name, node);
                if (up.exitCode != 0 || found != 0 || node.length != mib * kMiB ||
                    Narrow(node.md5) != sourceMd5) {
                    std::cerr << tool << " upload failed (exit " << up.exitCode << ", lookup " << found
                              << ")\n";
                    return 1;
                }
                const std::string target = o.work + "/download-" + tool + ".bin";
                Measured down;
                if (tool == "ours") {
                    down = RunMeasured({o.self, "download", o.server, Narrow(node.url), target});
                } else {
                    down = RunMeasured({o.curl, "-sS", "--fail", "-o", target, Narrow(node.url)});
                }
                const bool checked = run == 1 ? Md5OfFile(target) == sourceMd5 : true;
                std::ifstream got(target, std::ios::binary | std::ios::ate);
                if (down.exitCode != 0 || !checked || static_cast<std::size_t>(got.tellg()) != mib * kMiB) {
                    std::cerr << tool << " download failed (exit " << down.exitCode << ")\n";
                    return 1;
                }
                std::remove(target.c_str());
                files.DeleteFileItem(node.id, L"file", false);
                if (!counted) continue;
                samples["upload " + tool].mibPerSecond.push_back(mib / up.seconds);
                samples["upload " + tool].peakMiB.push_back(up.peakKiB / 1024.0);
                samples["download " + tool].mibPerSecond.push_back(mib / down.seconds);
                samples["download " + tool].peakMiB.push_back(down.peakKiB / 1024.0);
            }
        }
        for (const char* direction : {"upload", "download"}) {
            for (const char* tool : {"ours", "curl"}) {
                const Samples& s = samples[std::string(direction) + " " + tool];
                std::printf("%-6s %-9s %-5s %12.1f %12.1f %12.1f %14.1f\n",
                            (std::to_string(mib) + "M").c_str(), direction, tool, Median(s.mibPerSecond),
                            *std::min_element(s.mibPerSecond.begin(), s.mibPerSecond.end()),
                            *std::max_element(s.mibPerSecond.begin(), s.mibPerSecond.end()),
                            Median(s.peakMiB));
            }
            const double ratio = Median(samples[std::string(direction) + " ours"].mibPerSecond) /
                                 Median(samples[std::string(direction) + " curl"].mibPerSecond);
            std::printf("%-6s %-9s ours/curl throughput %.2f\n", (std::to_string(mib) + "M").c_str(),
                        direction, ratio);
        }
        std::remove(source.c_str());
    }
    return 0;
}

int Usage() {
    std::cerr << "usage: transfer_bench --server URL --user NAME --password TEXT --work DIR "
                 "[--mib 256,1024] [--runs 5] [--curl PATH]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "upload") == 0) return UploadChild(argv);
    if (argc == 5 && std::strcmp(argv[1], "download") == 0) return DownloadChild(argv);

    Options o;
    o.self = argv[0];
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--server") {
            o.server = value;
        } else if (key == "--user") {
            o.user = value;
        } else if (key == "--password") {
            o.password = value;
        } else if (key == "--work") {
            o.work = value;
        } else if (key == "--curl") {
            o.curl = value;
        } else if (key == "--runs") {
            o.runs = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--mib") {
            o.mibs.clear();
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                if (std::atoi(item.c_str()) > 0)
                    o.mibs.push_back(static_cast<std::size_t>(std::atoi(item.c_str())));
        } else {
            return Usage();
        }
    }
    if (o.server.empty() || o.user.empty() || o.work.empty() || o.mibs.empty()) return Usage();
    return Bench(o);
}
