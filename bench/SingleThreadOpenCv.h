#pragma once

// Puts OpenCV in sequential mode for the benchmarks, so that our figures compare with
// single-thread tools, and checks that it took: with the TBB backend getNumThreads() keeps
// answering the core count after setNumThreads(0), so the check counts the threads that a
// parallel loop actually runs on.

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <mutex>
#include <set>
#include <string>
#include <thread>

// Calls cv::setNumThreads(0) and returns a one-line description of the setting and of the
// number of threads a probing cv::parallel_for_ used (1 when sequential).
inline std::string UseSingleThreadOpenCv() {
    constexpr int kProbeStripes = 64;
    constexpr int kProbeWorkPerStripe = 200000;  // additions, enough for workers to pick stripes up
    cv::setNumThreads(0);
    std::set<std::thread::id> threads;
    std::mutex guard;
    cv::parallel_for_(cv::Range(0, kProbeStripes), [&](const cv::Range&) {
        volatile double sink = 0.0;
        for (int i = 0; i < kProbeWorkPerStripe; ++i) sink = sink + i;
        std::lock_guard<std::mutex> lock(guard);
        threads.insert(std::this_thread::get_id());
    });
    return std::string("OpenCV ") + CV_VERSION +
           ", cv::setNumThreads(0) (sequential); a probing parallel_for_ ran on " +
           std::to_string(threads.size()) + " thread(s)";
}
