#pragma once

// Wall-clock timing of one call, repeated: a few untimed warm-up calls, then the median of the
// timed ones. Shared by the timing programs of bench/ so that every tool is timed alike.

#include <algorithm>
#include <chrono>
#include <vector>

class MedianTimer {
public:
    MedianTimer(int warmupRuns, int timedRuns)
        : warmupRuns_(std::max(0, warmupRuns)), timedRuns_(std::max(1, timedRuns)) {}

    // Runs call() warm-up + timed times and returns the median duration of the timed calls in
    // milliseconds (the mean of the middle two for an even count).
    template <typename Call>
    double MedianMilliseconds(Call&& call) const {
        for (int i = 0; i < warmupRuns_; ++i) call();
        std::vector<double> durations;
        durations.reserve(static_cast<size_t>(timedRuns_));
        for (int i = 0; i < timedRuns_; ++i) {
            const auto start = std::chrono::steady_clock::now();
            call();
            const auto stop = std::chrono::steady_clock::now();
            durations.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        }
        std::sort(durations.begin(), durations.end());
        const size_t n = durations.size();
        return n % 2 == 1 ? durations[n / 2] : (durations[n / 2 - 1] + durations[n / 2]) / 2.0;
    }

private:
    int warmupRuns_;
    int timedRuns_;
};
