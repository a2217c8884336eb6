// One account's tree work against another account's uploads, through the cloud client:
//
//   tree_load SERVER USER PASSWORD OTHER_USER OTHER_PASSWORD SERVER_PID STEPS
//
// USER doubles a tree by server-side copies (each step copies the tree twice into a new
// folder) until a copy is refused or STEPS steps are done, then asks for the whole tree twice at
// once (getTree). Throughout, OTHER_USER uploads a small file every 200 ms and each upload's
// answer time is kept. The server's resident memory (SERVER_PID) is sampled every 50 ms. Prints
// each step, the tree answers and the summary: uploads answered, within 1 s, slowest, and when
// each slower one started (seconds from the start, to set beside the steps'); the server's peak
// memory.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "VornelYunInterface.h"

namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The resident memory of process `pid` now, MiB (0 when it cannot be read).
double ResidentMiB(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

struct Session {
    Session(const std::wstring& server, const std::string& user, const std::string& password)
        : os(server), files(server) {
        ok = os.Login(Wide(user), Wide(password), L"bench") == 0;
        os.InitYunService(files);
    }
    VornelYunOS os;
    VornelYunFileService files;
    bool ok = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: tree_load SERVER USER PASSWORD OTHER_USER OTHER_PASSWORD SERVER_PID STEPS\n");
        return 2;
    }
    const std::wstring server = Wide(argv[1]);
    const std::string pid = argv[6];
    const int steps = std::atoi(argv[7]);
    Session owner(server, argv[2], argv[3]);
    Session other(server, argv[4], argv[5]);
    if (!owner.ok || !other.ok) {
        std::fprintf(stderr, "tree_load: login failed\n");
        return 1;
    }

    std::atomic<bool> done{false};
    std::atomic<double> peakMiB{0};
    std::thread sampler([&] {
        while (!done) {
            peakMiB = std::max(peakMiB.load(), ResidentMiB(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto begin = Clock::now();
    std::vector<double> uploadSeconds;
    std::vector<std::pair<double, double>> slowUploads;  // start, seconds
    int uploadFailures = 0;
    std::thread uploader([&] {
        std::wstring folder;
        other.files.EnsureYunDirExist(L"/uploads", folder, nullptr, FileNodeInfo::Normal);
        const std::string bytes(4096, 'u');
        for (int i = 0; !done; ++i) {
            MemoryStream source(bytes.data(), bytes.size(), false);
            UploadYunFileTransfer upload(other.files);
            upload.Init(&source, folder, L"u" + std::to_wstring(i % 50), 0, true);
            const auto start = Clock::now();
            const int result = upload.Transfer();
            const double seconds = Seconds(start);
            if (result == 0) {
                uploadSeconds.push_back(seconds);
                if (seconds > 1.0)
                    slowUploads.emplace_back(std::chrono::duration<double>(start - begin).count(), seconds);
            } else {
                ++uploadFailures;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    // The tree: a folder with one empty folder; each step makes a folder holding two copies.
    std::wstring tree;
    owner.files.EnsureYunDirExist(L"/t0/seed", tree, nullptr, FileNodeInfo::Normal);
    owner.files.EnsureYunDirExist(L"/t0", tree, nullptr, FileNodeInfo::Normal);
    long items = 2;
    for (int step = 1; step <= steps; ++step) {
        std::wstring next;
        std::wstring second;
        owner.files.EnsureYunDirExist(L"/t" + std::to_wstring(step) + L"/b", second, nullptr,
                                      FileNodeInfo::Normal);
        owner.files.EnsureYunDirExist(L"/t" + std::to_wstring(step), next, nullptr, FileNodeInfo::Normal);
        const auto start = Clock::now();
        const int first = owner.files.CopyFileItem(tree, next, true, 0, false);
        const int again = first == 0 ? owner.files.CopyFileItem(tree, second, true, 0, false) : first;
        const double seconds = Seconds(start);
        if (first != 0 || again != 0) {
            std::printf("step %d: copy of %ld items refused (%d, %ls) after %.3f s\n", step, items,
                        first != 0 ? first : again, owner.files.GetLastErrorMsg().c_str(), seconds);
            break;
        }
        items = 2 * items + 2;
        std::printf("step %d: two copies, tree now %ld items, %.3f s (ended at %.1f s)\n", step, items,
                    seconds, Seconds(begin));
        std::fflush(stdout);
        tree = next;
    }

    // Two whole-tree answers at once.
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&, r] {
            Session reader(server, argv[2], argv[3]);
            TreeInfo* answer = nullptr;
            const auto start = Clock::now();
            const int result = reader.files.GetFileInfoTree(tree, &answer, false);
            std::printf("getTree %d: result %d (%d) after %.3f s (ended at %.1f s)\n", r, result,
                        reader.files.GetLastResponseCode(), Seconds(start), Seconds(begin));
            if (answer) ReleaseTreeInfo(answer);
        });
    }
    for (auto& reader : readers) reader.join();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    done = true;
    uploader.join();
    sampler.join();

    for (const auto& [at, seconds] : slowUploads)
        std::printf("upload started at %.1f s answered after %.3f s\n", at, seconds);
    std::sort(uploadSeconds.begin(), uploadSeconds.end());
    const auto within =
        std::count_if(uploadSeconds.begin(), uploadSeconds.end(), [](double s) { return s <= 1.0; });
    std::printf(
        "tree_load: other user's uploads: %zu answered (%d failed), %ld within 1 s, median %.3f s, slowest "
        "%.3f s; "
        "server peak resident memory %.0f MiB\n",
        uploadSeconds.size(), uploadFailures, static_cast<long>(within),
        uploadSeconds.empty() ? 0.0 : uploadSeconds[uploadSeconds.size() / 2],
        uploadSeconds.empty() ? 0.0 : uploadSeconds.back(), peakMiB.load());
    return 0;
}
