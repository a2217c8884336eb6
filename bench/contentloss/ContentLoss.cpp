// content_loss: measures what a page cleaner takes from the content of pages (scripts/bench runs
// it through bench/content_loss.sh).
//
//   content_loss pages ORIGINALS LABEL=CLEANED... [--cache DIR] [--jobs N] [--json FILE]
//       damaged words and wiped colour per page and in total for each cleaned folder (PageLoss.h);
//       a word damaged under the first label lists the other labels that damage it too (run a
//       cleaner once per kind of finding to see which kind erased it)
//   content_loss samples ORIGINALS CLEANED [--dpi N] [--seed N] [--json FILE]
//       the share of each drawn defect removed and of the text ink kept on the sample scans
//       written by pagesamples with the same --dpi and --seed (SampleScore.h)
//   content_loss pnm ORIGINALS OUT
//       writes every page as PGM (grey) or PPM (colour) named as a cleaner names its outputs, for
//       cleaners that read only those
//
// Exit status: 0 measured, 1 a page could not be measured, 2 bad usage.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "PageFiles.h"
#include "PageLoss.h"
#include "SampleScore.h"
#include "WordReader.h"

namespace {

using contentloss::OriginalPage;
using contentloss::PageLoss;

// Used by PrintSummary. A page with 2000 colour pixels is listed once 20 of them are wiped.
constexpr double kWipedShareListed = 0.01;  // pages wiping at least this share of their colour

// mode is argv[1]; every non-option word after it is positional. Parse clamps jobs to at least 1.
// dpi is range-checked only in samples mode.
struct Arguments {
    std::string mode;
    std::vector<std::string> positional;
    std::string cache;
    std::string json;
    int jobs = 4;
    int dpi = 300;
    unsigned seed = 1;
};

// Returns the bad-usage status so callers can return it directly as the exit code.
int Usage() {
    std::fprintf(
        stderr,
        "usage: content_loss pages ORIGINALS LABEL=CLEANED... [--cache DIR] [--jobs N] [--json FILE]\n"
        "       content_loss samples ORIGINALS CLEANED [--dpi N] [--seed N] [--json FILE]\n"
        "       content_loss pnm ORIGINALS OUT\n");
    return 2;
}

// An option takes the next argument. An option given last has no value, so it falls to the dash
// branch and fails. Any other word starting with '-' fails too. Options may stand before, between
// or after the positional words.
bool Parse(int argc, char** argv, Arguments& arguments) {
    if (argc < 2) return false;
    arguments.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--cache" && hasValue) {
            arguments.cache = argv[++i];
        } else if (arg == "--json" && hasValue) {
            arguments.json = argv[++i];
        } else if (arg == "--jobs" && hasValue) {
            // atoi gives 0 for text that is not a number, so "--jobs x" and "--jobs 0" both run
            // one worker.
            arguments.jobs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--dpi" && hasValue) {
            arguments.dpi = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            arguments.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            arguments.positional.push_back(arg);
        }
    }
    return true;
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The human-readable form, for example "10,20 30x40".
std::string BoxText(const cv::Rect& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
           std::to_string(box.height);
}

// The JSON array form [x, y, w, h].
std::string JsonBox(const cv::Rect& box) {
    return "[" + std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.width) +
           ", " + std::to_string(box.height) + "]";
}

// label is the text before the first '=' of a LABEL=CLEANED argument; folder is the rest.
struct Cleaned {
    std::string label;
    std::filesystem::path folder;
};

// losses is filled in the order of the cleaned folders, so losses[which] belongs to
// cleaned[which].
struct PageResult {
    OriginalPage page;
    cv::Size size;
    std::vector<PageLoss> losses;  // one per cleaned folder
};

// Each page's words come from one OCR pass shared by every label, and their ink is counted on the
// original only. So a word appears with the same box under every measured label, and the box alone
// identifies it.
bool SameWord(const contentloss::WordLoss& a, const contentloss::WordLoss& b) {
    return a.word.box == b.word.box;
}

// Pages that were not measured print their problem and are left out of every total. The ink-lost
// column is pageInkLost over pageInk; for example, 250 of 50000 prints 0.50%.
void PrintLabel(const std::vector<PageResult>& results, const std::vector<Cleaned>& cleaned, size_t which) {
    std::printf("\n== %s (%s): damaged words and wiped colour per page ==\n", cleaned[which].label.c_str(),
                cleaned[which].folder.string().c_str());
    std::printf("%-26s %10s %6s %7s %8s | %9s %8s %7s  %s\n", "page", "size", "words", "damaged", "ink lost",
                "colour px", "wiped", "wiped%", "largest wiped areas");
    long words = 0, damaged = 0, pagesDamaged = 0, measured = 0;
    for (const auto& result : results) {
        const PageLoss& loss = result.losses[which];
        const std::string size = std::to_string(result.size.width) + "x" + std::to_string(result.size.height);
        if (!loss.measured) {
            std::printf("%-26s %10s  not measured: %s\n", result.page.Name().c_str(), size.c_str(),
                        loss.problem.c_str());
            continue;
        }
        ++measured;
        words += static_cast<long>(loss.words.size());
        damaged += loss.damaged;
        if (loss.damaged > 0) ++pagesDamaged;
        std::string areas;
        for (const auto& box : loss.wipedRegions) areas += (areas.empty() ? "" : "; ") + BoxText(box);
        std::printf("%-26s %10s %6zu %7d %7.2f%% | %9ld %8ld %6.1f%%  %s\n", result.page.Name().c_str(),
                    size.c_str(), loss.words.size(), loss.damaged,
                    loss.pageInk > 0
                        ? 100.0 * static_cast<double>(loss.pageInkLost) / static_cast<double>(loss.pageInk)
                        : 0.0,
                    loss.colour, loss.wiped, 100.0 * loss.WipedShare(), areas.c_str());
    }
    std::printf("%-26s %10s %6ld %7ld   (%ld of %ld pages with damaged words)\n", "total", "", words, damaged,
                pagesDamaged, measured);
    // The damaged-word list is printed only when this label damaged at least one word.
    if (damaged == 0) return;
    std::printf(
        "\ndamaged words (%s): page, word, OCR confidence, box x,y wxh, ink px, share of its ink lost%s\n",
        cleaned[which].label.c_str(), cleaned.size() > 1 ? ", also damaged by" : "");
    for (const auto& result : results) {
        for (const auto& word : result.losses[which].words) {
            if (!word.Damaged()) continue;
            std::string also;
            // A label is named once per word because the inner loop breaks at the first match. An
            // unmeasured page has no words under that label, so that label is never named for it.
            for (size_t other = 0; other < cleaned.size(); ++other) {
                if (other == which) continue;
                for (const auto& otherWord : result.losses[other].words) {
                    if (SameWord(word, otherWord) && otherWord.Damaged()) {
                        also += (also.empty() ? "" : ", ") + cleaned[other].label;
                        break;
                    }
                }
            }
            std::printf("  %-24s %-20s %5.1f  %-20s %6ld %6.1f%%  %s\n", result.page.Name().c_str(),
                        word.word.text.c_str(), static_cast<double>(word.word.confidence),
                        BoxText(word.word.box).c_str(), word.ink, 100.0 * word.Share(), also.c_str());
        }
    }
}

// One row per label. Its pages column counts measured pages only, and its last column lists pages
// wiping at least kWipedShareListed of their colour.
void PrintSummary(const std::vector<PageResult>& results, const std::vector<Cleaned>& cleaned) {
    std::printf(
        "\n== summary: readable words (confidence >= 50, >= 2 letters or digits), damaged = > 3 %% of ink "
        "lost ==\n");
    std::printf("%-16s %6s %7s %8s %13s  %s\n", "cleaned", "pages", "words", "damaged", "pages damaged",
                "pages wiping >= 1 % of their colour (share wiped)");
    for (size_t which = 0; which < cleaned.size(); ++which) {
        long words = 0, damaged = 0, pagesDamaged = 0, measured = 0;
        std::string wiping;
        for (const auto& result : results) {
            const PageLoss& loss = result.losses[which];
            if (!loss.measured) continue;
            ++measured;
            words += static_cast<long>(loss.words.size());
            damaged += loss.damaged;
            if (loss.damaged > 0) ++pagesDamaged;
            if (loss.WipedShare() >= kWipedShareListed) {
                char share[32];
                std::snprintf(share, sizeof share, " %.1f%%", 100.0 * loss.WipedShare());
                wiping += (wiping.empty() ? "" : ", ") + result.page.Name() + share;
            }
        }
        std::printf("%-16s %6ld %7ld %8ld %13ld  %s\n", cleaned[which].label.c_str(), measured, words,
                    damaged, pagesDamaged, wiping.empty() ? "none" : wiping.c_str());
    }
}

// Every page appears under every label, including unmeasured ones with measured false and their
// problem text. Strings go through JsonText; numbers are streamed as they are.
void WritePagesJson(const std::string& path, const std::vector<PageResult>& results,
                    const std::vector<Cleaned>& cleaned) {
    std::ofstream out(path);
    out << "{\"cleaned\": [";
    for (size_t which = 0; which < cleaned.size(); ++which) {
        out << (which ? ", " : "") << "{\"label\": " << JsonText(cleaned[which].label)
            << ", \"folder\": " << JsonText(cleaned[which].folder.string()) << ", \"pages\": [";
        for (size_t p = 0; p < results.size(); ++p) {
            const PageLoss& loss = results[p].losses[which];
            out << (p ? ", " : "") << "\n  {\"page\": " << JsonText(results[p].page.Name())
                << ", \"measured\": " << (loss.measured ? "true" : "false")
                << ", \"problem\": " << JsonText(loss.problem) << ", \"words\": " << loss.words.size()
                << ", \"damaged\": " << loss.damaged << ", \"page_ink\": " << loss.pageInk
                << ", \"page_ink_lost\": " << loss.pageInkLost << ", \"colour\": " << loss.colour
                << ", \"wiped\": " << loss.wiped << ", \"wiped_regions\": [";
            for (size_t r = 0; r < loss.wipedRegions.size(); ++r)
                out << (r ? ", " : "") << JsonBox(loss.wipedRegions[r]);
            out << "], \"damaged_words\": [";
            bool first = true;
            for (const auto& word : loss.words) {
                if (!word.Damaged()) continue;
                out << (first ? "" : ", ") << "{\"text\": " << JsonText(word.word.text)
                    << ", \"confidence\": " << word.word.confidence << ", \"box\": " << JsonBox(word.word.box)
                    << ", \"ink\": " << word.ink << ", \"lost\": " << word.lost << "}";
                first = false;
            }
            out << "]}";
        }
        out << "]}";
    }
    out << "]}\n";
}

// The first positional word is the originals folder and the rest are LABEL=CLEANED pairs. A pair
// without '=', or with an empty label, is bad usage.
int MeasurePages(const Arguments& arguments) {
    if (arguments.positional.size() < 2) return Usage();
    std::vector<Cleaned> cleaned;
    for (size_t i = 1; i < arguments.positional.size(); ++i) {
        const std::string& item = arguments.positional[i];
        const size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0) return Usage();
        cleaned.push_back({item.substr(0, equals), item.substr(equals + 1)});
    }
    const auto pages = contentloss::PagesOf(contentloss::ImageFilesIn(arguments.positional[0]));
    if (pages.empty()) {
        std::fprintf(stderr, "content_loss: no pages in %s\n", arguments.positional[0].c_str());
        return 2;
    }
    {
        // A reader that is not ready ends the run with status 2 before any page is read or any
        // worker starts.
        contentloss::WordReader probe({});
        std::string error;
        if (!probe.Ready(error)) {
            std::fprintf(stderr, "content_loss: %s\n", error.c_str());
            return 2;
        }
    }
    // Sized up front so each worker writes only the slots of the indices it draws, and no lock is
    // needed.
    std::vector<PageResult> results(pages.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each worker has its own reader; all of them share the cache folder.
        contentloss::WordReader reader(arguments.cache);
        // The atomic post-increment hands out each page index once. With 3 pages and 4 jobs, three
        // workers take 0, 1 and 2, and the fourth draws 3 and stops.
        for (size_t i = next++; i < pages.size(); i = next++) {
            const OriginalPage& page = pages[i];
            const cv::Mat original = contentloss::ReadPage(page.file, page.index);
            const auto words = reader.Read(contentloss::GreyOf(original), page.Name(), page.file);
            results[i].page = page;
            results[i].size = original.size();
            for (const auto& folder : cleaned) {
                const std::filesystem::path file = contentloss::CleanedFileFor(page, folder.folder);
                // A missing cleaned file gives an empty image, which MeasurePageLoss reports as
                // "no cleaned page".
                const cv::Mat after = file.empty() ? cv::Mat() : contentloss::ReadPage(file, 0);
                results[i].losses.push_back(contentloss::MeasurePageLoss(original, after, words));
            }
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < arguments.jobs; ++j) workers.emplace_back(work);
    for (auto& worker : workers) worker.join();

    for (size_t which = 0; which < cleaned.size(); ++which) PrintLabel(results, cleaned, which);
    PrintSummary(results, cleaned);
    if (!arguments.json.empty()) WritePagesJson(arguments.json, results, cleaned);
    // All reports and the JSON are written first. The exit status is 1 if any label could not
    // measure any page.
    for (const auto& result : results)
        for (const auto& loss : result.losses)
            if (!loss.measured) return 1;
    return 0;
}

// Needs exactly ORIGINALS and CLEANED and a dpi from 75 to 600. Text rows print the share kept as
// 1 minus Share(), so a Share() of 0.02 prints 98.00% kept. Defect rows print Share() as removed.
int MeasureSamples(const Arguments& arguments) {
    if (arguments.positional.size() != 2 || arguments.dpi < 75 || arguments.dpi > 600) return Usage();
    const auto rows = contentloss::ScoreSamples(arguments.positional[0], arguments.positional[1],
                                                arguments.dpi, arguments.seed);
    std::printf("\n== generated samples (%d dpi, seed %u): defects removed and text kept (%s) ==\n",
                arguments.dpi, arguments.seed, arguments.positional[1].c_str());
    std::printf("%-28s %-8s %10s %10s %9s\n", "page", "what", "pixels", "changed", "result");
    bool allMeasured = true;
    for (const auto& row : rows) {
        if (!row.problem.empty()) {
            std::printf("%-28s %-8s  not measured: %s\n", row.page.c_str(), row.what.c_str(),
                        row.problem.c_str());
            allMeasured = false;
            continue;
        }
        const bool text = row.what == "text";
        std::printf("%-28s %-8s %10ld %10ld %7.2f%% %s\n", row.page.c_str(), row.what.c_str(), row.pixels,
                    row.changed, 100.0 * (text ? 1.0 - row.Share() : row.Share()), text ? "kept" : "removed");
    }
    if (!arguments.json.empty()) {
        std::ofstream out(arguments.json);
        out << "[";
        for (size_t i = 0; i < rows.size(); ++i) {
            out << (i ? ",\n " : "") << "{\"page\": " << JsonText(rows[i].page)
                << ", \"what\": " << JsonText(rows[i].what) << ", \"pixels\": " << rows[i].pixels
                << ", \"changed\": " << rows[i].changed << ", \"problem\": " << JsonText(rows[i].problem)
                << "}";
        }
        out << "]\n";
    }
    return allMeasured ? 0 : 1;
}

// A page is written as PGM when its three channels are equal everywhere, and as PPM otherwise.
// Names use the STEM or STEM-pNNN pattern that CleanedFileFor looks for.
int WritePnm(const Arguments& arguments) {
    if (arguments.positional.size() != 2) return Usage();
    const std::filesystem::path out = arguments.positional[1];
    std::filesystem::create_directories(out);
    int failed = 0;
    for (const auto& page : contentloss::PagesOf(contentloss::ImageFilesIn(arguments.positional[0]))) {
        const cv::Mat bgr = contentloss::ReadPage(page.file, page.index);
        std::vector<cv::Mat> planes;
        cv::split(bgr, planes);
        const bool grey =
            cv::countNonZero(planes[0] != planes[1]) == 0 && cv::countNonZero(planes[1] != planes[2]) == 0;
        std::string stem = page.file.stem().string();
        if (page.count > 1) {
            char suffix[16];
            // Pages are numbered from 1 with three digits, so the second page of a file becomes
            // STEM-p002.
            std::snprintf(suffix, sizeof suffix, "-p%03d", page.index + 1);
            stem += suffix;
        }
        const std::filesystem::path target = out / (stem + (grey ? ".pgm" : ".ppm"));
        if (!cv::imwrite(target.string(), grey ? planes[0] : bgr)) {
            std::fprintf(stderr, "content_loss: cannot write %s\n", target.string().c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

// Exit 2 for bad options, an unknown mode or a missing mode; otherwise the chosen mode's status.
int main(int argc, char** argv) {
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) return Usage();
    if (arguments.mode == "pages") return MeasurePages(arguments);
    if (arguments.mode == "samples") return MeasureSamples(arguments);
    if (arguments.mode == "pnm") return WritePnm(arguments);
    return Usage();
}
