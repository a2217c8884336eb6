// Time the request layer takes to read an answer body into memory, for bodies of several sizes
// served by any HTTP server (for example `python3 -m http.server` over files of those sizes).
//
//   answer_read_timing URL...      prints bytes, seconds and MiB/s per URL (median of 3 reads)
//
// Set VORNELYUN_MAX_ANSWER_SIZE above the largest body (the client refuses larger answers).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "internal/CYunRequest.h"

int main(int argc, char** argv) {
    vornelyun::CYunRequest::InitializeLibrary();
    constexpr int kReads = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string url = argv[i];
        std::vector<double> seconds;
        std::size_t bytes = 0;
        for (int r = 0; r < kReads; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const vornelyun::CYunExchange exchange =
                vornelyun::CYunRequest(std::wstring(url.begin(), url.end())).Perform();
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (exchange.TransportFailed()) {
                std::printf("%s: %s\n", url.c_str(), exchange.errorText.c_str());
                return 1;
            }
            bytes = exchange.body.Length();
        }
        std::sort(seconds.begin(), seconds.end());
        std::printf("%-40s %12zu bytes %8.3f s %9.1f MiB/s\n", url.c_str(), bytes, seconds[kReads / 2],
                    bytes / 1048576.0 / seconds[kReads / 2]);
    }
    return 0;
}
