// Excute benchmarks of the layout analysis and the two noise finders on the reference pages:
//
//   algorithm_bench --benchmark_filter='MainRegion|Noise|Denoise'
//
// The document noise finder runs on the reference text page with dust: 25,000 specks of 1 or 2
// pixels at 300 dpi (about 0.7 % of the page inked by them; the count scales with the page's
// area), and on a page of pure noise. Its OCR calls go to the library's engine through a
// counting wrapper; their number and the time spent in them are reported per page apart from
// the whole (ocr_calls, ocr_ms).

#include <benchmark/benchmark.h>

#include <Algorithm.h>

#include <atomic>
#include <chrono>
#include <random>

#include "ExcuteBenchmark.h"

namespace {

constexpr int kSpecksAt300Dpi = 25000;

cv::Mat DustyTextPage(int dpi) {
    cv::Mat page = benchexcute::ReferenceTextPage(dpi).clone();
    const double area = (dpi / 300.0) * (dpi / 300.0);
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> x(0, page.cols - 3), y(0, page.rows - 3), side(1, 2);
    for (int i = 0; i < static_cast<int>(kSpecksAt300Dpi * area); ++i) {
        const int s = side(rng);
        page(cv::Rect(x(rng), y(rng), s, s)).setTo(0);
    }
    return page;
}

cv::Mat PureNoisePage(int dpi) {
    cv::Mat page = benchexcute::ReferenceTextPage(dpi).clone();
    cv::RNG(5).fill(page, cv::RNG::UNIFORM, 0, 256);
    return page;
}

// Counts the OCR calls of the runs and the time spent in them.
struct OcrMeter {
    std::atomic<long> calls{0};
    std::atomic<long long> nanoseconds{0};
    WordReader engine;

    OcrMeter() {
        engine = ReplaceWordReader(nullptr);
        ReplaceWordReader([this](const cv::Mat& image, std::string& text, int& confidence) {
            const auto start = std::chrono::steady_clock::now();
            const bool read = engine && engine(image, text, confidence);
            nanoseconds +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                    .count();
            ++calls;
            return read;
        });
    }
    void Reset() {
        calls = 0;
        nanoseconds = 0;
    }
};

OcrMeter& Meter() {
    static OcrMeter meter;
    return meter;
}

struct NoiseOnDustyPage : CImageAlgorithmFindNoise {
    using CImageAlgorithmFindNoise::CImageAlgorithmFindNoise;
};
struct NoiseOnPureNoise : CImageAlgorithmFindNoise {
    using CImageAlgorithmFindNoise::CImageAlgorithmFindNoise;
};

template <class Finder>
struct NoiseBench : ExcuteBenchDefaults<Finder> {
    static Finder Make(const cv::Mat& page) {
        Meter();  // the wrapper is in place before the first run
        return Finder(page.cols, page.rows);
    }
    static bool Run(Finder& noise, cv::Mat& page) {
        cv::Rect excluded;
        return noise.Excute(page, excluded, DENOISE_DOCUMENT);
    }
    static void Report(Finder& noise, benchmark::State& state) {
        state.counters["noise"] = static_cast<double>(noise.GetNoiseRegions().size());
    }
};

}  // namespace

template <>
struct ExcuteBench<CImageAlgorithmFindMainRegion> : ExcuteBenchDefaults<CImageAlgorithmFindMainRegion> {
    static CImageAlgorithmFindMainRegion Make(const cv::Mat&) {
        return CImageAlgorithmFindMainRegion(FIND_ALL_REGIONS);
    }
    static bool Run(CImageAlgorithmFindMainRegion& region, cv::Mat& page) {
        cv::Mat lineImage;
        CImageAlgorithmFindMainRegion::TableCellMap cells;
        return region.Excute(page, lineImage, cells);
    }
    static void Report(CImageAlgorithmFindMainRegion& region, benchmark::State& state) {
        state.counters["contents"] = static_cast<double>(region.GetContents().size());
    }
};

template <>
struct ExcuteBench<CImageAlgorithmDenoise> : ExcuteBenchDefaults<CImageAlgorithmDenoise> {
    static cv::Mat Page(int dpi) { return DustyTextPage(dpi); }
    static CImageAlgorithmDenoise Make(const cv::Mat& page) {
        return CImageAlgorithmDenoise(page.cols, page.rows);
    }
    static void Report(CImageAlgorithmDenoise& denoise, benchmark::State& state) {
        state.counters["noise"] = static_cast<double>(denoise.GetNoiseRegions().size());
    }
};

template <>
struct ExcuteBench<NoiseOnDustyPage> : NoiseBench<NoiseOnDustyPage> {
    static cv::Mat Page(int dpi) { return DustyTextPage(dpi); }
    static void Report(NoiseOnDustyPage& noise, benchmark::State& state) {
        NoiseBench<NoiseOnDustyPage>::Report(noise, state);
        // the OCR of one more run, alone
        Meter().Reset();
        cv::Mat page = DustyTextPage(static_cast<int>(state.range(0)));
        NoiseOnDustyPage again(page.cols, page.rows);
        Run(again, page);
        state.counters["ocr_calls"] = static_cast<double>(Meter().calls.load());
        state.counters["ocr_ms"] = Meter().nanoseconds.load() / 1e6;
    }
};

template <>
struct ExcuteBench<NoiseOnPureNoise> : NoiseBench<NoiseOnPureNoise> {
    static cv::Mat Page(int dpi) { return PureNoisePage(dpi); }
};

PT_EXCUTE_BENCHMARK(CImageAlgorithmFindMainRegion);
PT_EXCUTE_BENCHMARK(CImageAlgorithmDenoise);
PT_EXCUTE_BENCHMARK(NoiseOnDustyPage);
PT_EXCUTE_BENCHMARK(NoiseOnPureNoise);
