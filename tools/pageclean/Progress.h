#pragma once

// Progress of a batch on standard error: a bar redrawn in place on a terminal (files done,
// files per second, time left; most files hold one page, a multi-page TIFF counts once), a plain line every
// few seconds otherwise (logs, pipes, CI).

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace pageclean {

class Progress {
public:
    Progress(size_t total, bool terminal, std::FILE* out = stderr);

    // One more input file finished (failed or not).
    void PageDone(bool failed);
    // A message that must not be torn by the bar (e.g. a failed page).
    void Message(const std::string& text);
    // Final line; the bar is left complete.
    void Finish();

    // "12/24 files, 3.1 files/s, 4 s left" – exposed for tests.
    static std::string Describe(size_t done, size_t total, size_t failed, double seconds);

private:
    void Draw(bool force);

    std::mutex mutex_;
    std::FILE* out_;
    const size_t total_;
    const bool terminal_;
    size_t done_ = 0;
    size_t failed_ = 0;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace pageclean
