/*
 * Counts finished files under a mutex and prints their status: on a terminal, a bar redrawn in
 * place with a carriage return and line erase; otherwise a plain line. Redraws are throttled by
 * time since the last one, and forced draws skip the throttle.
 */
#include "Progress.h"

#include <cmath>

namespace pageclean {
namespace {

constexpr int kBarWidth = 30;
constexpr double kTerminalRedrawSeconds = 0.1;
constexpr double kPlainLineSeconds = 5.0;

std::string Duration(double seconds) {
    char text[32];
    // Rounds to whole seconds first, e.g. 3725 gives "1:02:05", 75 gives "1:15" and 42 gives "42
    // s".
    const long s = std::lround(seconds);
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    else if (s >= 60)
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld s", s);
    return text;
}

}  // namespace

Progress::Progress(size_t total, bool terminal, std::FILE* out)
    : out_(out),
      total_(total),
      terminal_(terminal),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

std::string Progress::Describe(size_t done, size_t total, size_t failed, double seconds) {
    std::string text = std::to_string(done) + "/" + std::to_string(total) + " files";
    if (failed > 0) text += ", " + std::to_string(failed) + " failed";
    // A rate needs elapsed time and one finished file; time left is the remaining files over it,
    // e.g. 12 of 24 in 4 s gives 3 files/s and 4 s left.
    if (seconds > 0.0 && done > 0) {
        const double rate = done / seconds;
        char figures[64];
        std::snprintf(figures, sizeof figures, ", %.2f files/s", rate);
        text += figures;
        if (done < total) text += ", " + Duration((total - done) / rate) + " left";
    }
    return text;
}

void Progress::Draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    const double sinceDraw = std::chrono::duration<double>(now - lastDraw_).count();
    // Callers hold mutex_; a terminal redraws at most every 0.1 s, plain output every 5 s.
    if (!force && sinceDraw < (terminal_ ? kTerminalRedrawSeconds : kPlainLineSeconds)) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string text = Describe(done_, total_, failed_, seconds);
    if (terminal_) {
        // An empty batch shows a full bar; otherwise, e.g. 12 of 24 fills 15 of 30 cells.
        const int filled = total_ == 0 ? kBarWidth : static_cast<int>(kBarWidth * done_ / total_);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kBarWidth, '.');
        std::fprintf(out_, "\r\033[K[%s] %s", bar.c_str(), text.c_str());
        barShown_ = true;
    } else {
        std::fprintf(out_, "pageclean: %s\n", text.c_str());
    }
    std::fflush(out_);
}

void Progress::PageDone(bool failed) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (failed) ++failed_;
    Draw(false);
}

void Progress::Message(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erases the bar first so the message stands on a clean line, then redraws the bar below it.
    if (terminal_ && barShown_) std::fprintf(out_, "\r\033[K");
    std::fprintf(out_, "%s\n", text.c_str());
    if (terminal_ && barShown_) Draw(true);
    std::fflush(out_);
}

void Progress::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    Draw(true);
    // Ends the bar's line so later output does not overwrite it.
    if (terminal_) std::fprintf(out_, "\n");
    std::fflush(out_);
}

}  // namespace pageclean
