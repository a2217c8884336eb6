/*
 * Runs a batch. It collects the inputs, refuses any run that would overwrite an input, and picks
 * this shard's files. It then creates the output directory, opens the JSON destination, and shares
 * the files among worker threads. The workers take file indices from one atomic counter.
 * FileProcessor reads each file's pages, analyses or cleans each page, writes cleaned, annotated
 * and report images, and fills one PageRecord per page. OrderedRecordWriter emits the records as
 * JSON lines in input order. After the workers join, the JSON file is committed, the HTML report
 * is rendered from all records and a summary is printed. The static atomics are shared with
 * Interrupt: the first signal lets files in hand finish, and a second stops at once.
 */
#include "BatchRunner.h"

#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Annotator.h"
#include "HtmlReport.h"
#include "InputList.h"
#include "JsonRecord.h"
#include "OutputFile.h"
#include "OverwriteGuard.h"
#include "PageAnalyser.h"
#include "PageReader.h"
#include "PeakMemory.h"
#include "Progress.h"
#include "ReusedImageBuffers.h"

namespace fs = std::filesystem;

namespace pageclean {

// These flags are static atomics so that the signal handler Interrupt can read and change them.
// messageDescriptor_ points at standard error until Run sets it to the messages stream.
std::atomic<bool> BatchRunner::stopRequested_{false};
std::atomic<int> BatchRunner::pagesInHand_{0};
std::atomic<int> BatchRunner::messageDescriptor_{STDERR_FILENO};

namespace {

// Thumbnails of the report, long side in pixels.
constexpr int kThumbnailLongSide = 360;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The container of a file's cleaned pages: --format, else the input's own kind where it is one
// that is written, else PNG (lossless and read everywhere).
std::string OutputContainer(const Options& options, const std::string& input) {
    // The extension is lowercased, so ".TIFF" and ".Jpg" match too.
    if (!options.format.empty()) return options.format;
    std::string extension = fs::path(input).extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".tif" || extension == ".tiff") return "tif";
    if (extension == ".jpg" || extension == ".jpeg") return "jpg";
    if (extension == ".pnm" || extension == ".pgm" || extension == ".ppm" || extension == ".pbm")
        return "pnm";
    return "png";
}

// The pages of a multi-page TIFF stay together, in their order, when written as TIFF.
bool OneFileForAllPages(const std::string& container, int pageCount) {
    // A one-page TIFF is written like any other kind, as a file of its own per page.
    return container == "tif" && pageCount > 1;
}

// Where a page's cleaned image goes, without the suffix of a split half and the extension.
std::string CleanedStem(const Options& options, const PageRecord& record) {
    // A multi-page TIFF uses the input's outputStem. Every other page uses PageStem(record), so
    // the pages of one input get separate names.
    const std::string container = OutputContainer(options, record.input);
    return (fs::path(options.outDir) /
            (OneFileForAllPages(container, record.pageCount) ? record.outputStem : PageStem(record)))
        .string();
}

// Writes records to the JSON file in input order as soon as all earlier files are done, so the
// file grows during a long batch and its order does not depend on the threads.
class OrderedRecordWriter {
public:
    // Holds one empty slot per file. Each Put stores a file's records, then writes every
    // consecutive finished slot from next_ onward. For example, with files 0, 1 and 2: Put(2) only
    // stores, Put(0) writes file 0, and Put(1) writes files 1 and 2. Each index must be put
    // exactly once.
    OrderedRecordWriter(size_t files, std::FILE* out) : pending_(files), out_(out) {}

    void Put(size_t index, std::vector<PageRecord> records) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_[index] = std::move(records);
        while (next_ < pending_.size() && pending_[next_]) {
            for (const auto& record : *pending_[next_]) {
                // A null stream means no JSON was asked for. The records are still gathered, for
                // the report and the summary.
                if (out_) std::fprintf(out_, "%s\n", ToJsonLine(record).c_str());
                all_.push_back(record);
            }
            if (out_) std::fflush(out_);
            // The slot is freed once its records have been copied into all_.
            pending_[next_].reset();
            ++next_;
        }
    }

    // Takes no lock. Run reads it only after every worker has joined.
    const std::vector<PageRecord>& All() const { return all_; }

private:
    std::mutex mutex_;
    std::vector<std::optional<std::vector<PageRecord>>> pending_;
    size_t next_ = 0;
    std::FILE* out_;
    std::vector<PageRecord> all_;
};

// The pages of a file: a multi-page TIFF is counted without decoding it, every other kind
// holds one.
int PagesIn(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".tif" && extension != ".tiff") return 1;
    try {
        // A count of zero becomes 1. A file OpenCV cannot count is also treated as one page, and
        // reading it later reports any error.
        return static_cast<int>(std::max<size_t>(1, cv::imcount(path, cv::IMREAD_UNCHANGED)));
    } catch (const cv::Exception&) {
        return 1;
    }
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Process and its helpers are const and hold only the options and a flag, so every worker thread
// shares one instance.
class FileProcessor {
public:
    // peakPerFile: the process's peak memory restarts with each file (one job at a time).
    FileProcessor(const Options& options, bool peakPerFile) : options_(options), peakPerFile_(peakPerFile) {}

    std::vector<PageRecord> Process(const InputFile& input) const {
        const auto start = std::chrono::steady_clock::now();
        std::vector<PageRecord> records;
        // An input that is the same file as an earlier one gives a single skipped record and is
        // never read.
        if (!input.sameAs.empty()) {
            PageRecord record = BlankRecord(input, 0, 1);
            record.skipped = "same file as " + input.sameAs;
            records.push_back(record);
            return records;
        }
        // A batch run again skips the files it finished without reading them.
        std::vector<PageRecord> present;
        if (options_.skipExisting) {
            // Pages are checked in order, and checking stops at the first page not done. If every
            // page is done, the file is never decoded. Otherwise the whole file is read, and each
            // page is checked again below, so finished pages still count as skipped.
            const int pages = PagesIn(input.path);
            for (int i = 0; i < pages; ++i) {
                PageRecord record = BlankRecord(input, i, pages);
                if (!SkipIfDone(record)) break;
                present.push_back(std::move(record));
            }
            if (static_cast<int>(present.size()) == pages) return present;
        }
        // This is true only when the batch runs a single job, so that the peak figure belongs to
        // this file alone.
        if (peakPerFile_) {
            // One job: the file's figure is what it needs, not buffers kept from the file before.
            ReleaseKeptImageBuffers();
            ResetPeakResident();
        }
        LoadedFile file = ReadPages(input.path);
        // A file that cannot be read gives one error record for the whole file, with no pages.
        if (!file.error.empty()) {
            PageRecord record = BlankRecord(input, 0, 1);
            record.error = file.error;
            record.milliseconds = MillisecondsSince(start);
            records.push_back(record);
            return records;
        }
        const int pageCount = static_cast<int>(file.pages.size());
        const std::string container = OutputContainer(options_, input.path);
        std::unique_ptr<ImageFileWriter> together;
        // The shared writer exists only when cleaning a multi-page TIFF into TIFF. WriteCleaned
        // adds the pages to it, and Finish commits it.
        if (options_.command == Command::Clean && OneFileForAllPages(container, pageCount))
            together = std::make_unique<ImageFileWriter>(
                CleanedStem(options_, BlankRecord(input, 0, pageCount)) + ".tif", container, pageCount);
        for (size_t i = 0; i < file.pages.size(); ++i) {
            const auto pageStart = std::chrono::steady_clock::now();
            PageRecord record = BlankRecord(input, static_cast<int>(i), pageCount);
            LoadedPage& page = file.pages[i];
            record.rows = page.image.rows;
            record.cols = page.image.cols;
            record.channels = page.image.channels();
            record.notes = page.notes;
            if (!options_.skipExisting || !SkipIfDone(record)) {
                try {
                    ProcessPage(page, record, together.get());
                } catch (const std::exception& e) {
                    record.error = std::string("unexpected error: ") + e.what();
                }
            }
            // The first page's time also includes reading the file.
            record.milliseconds = MillisecondsSince(i == 0 ? start : pageStart);
            record.peakMegabytes = PeakResidentMegabytes();
            // Each page's pixels are freed as soon as that page is done, so memory falls during
            // long files.
            page.image.release();
            records.push_back(std::move(record));
        }
        if (together) Finish(*together, records);
        return records;
    }

private:
    static PageRecord BlankRecord(const InputFile& input, int page, int pages) {
        PageRecord record;
        record.input = input.path;
        record.item = input.item;
        record.outputStem = input.outputStem;
        record.pageIndex = page;
        record.pageCount = pages;
        return record;
    }

    // Marks the page skipped, with the files found as its outputs, when every file the batch
    // would write for it is there. Renames make a present file a complete one.
    bool SkipIfDone(PageRecord& record) const {
        std::vector<std::string> found;
        if (!options_.outDir.empty()) {
            const std::string extension = "." + OutputContainer(options_, record.input);
            const std::string base = CleanedStem(options_, record);
            const fs::path whole = base + extension;
            const fs::path left = base + "-left" + extension;
            const fs::path right = base + "-right" + extension;
            if (IsFile(whole)) {
                found.push_back(whole.string());
            } else if (IsFile(left) && IsFile(right)) {
                found.push_back(left.string());
                found.push_back(right.string());
            } else {
                return false;
            }
        }
        if (!options_.annotateDir.empty()) {
            const fs::path picture = fs::path(options_.annotateDir) / (PageStem(record) + ".png");
            if (!IsFile(picture)) return false;
            found.push_back(picture.string());
        }
        if (!options_.reportDir.empty() &&
            (!IsFile(fs::path(options_.reportDir) / ReportPictureName(record)) ||
             !IsFile(fs::path(options_.reportDir) / ReportThumbnailName(record))))
            return false;
        // A page is never skipped when no output is configured, because then there is nothing to
        // find.
        if (found.empty() && options_.reportDir.empty()) return false;
        record.outputs = std::move(found);
        record.skipped = "outputs exist";
        return true;
    }

    // The pages of a multi-page TIFF go into one file only when every page was cleaned.
    static void Finish(ImageFileWriter& together, std::vector<PageRecord>& records) {
        std::string error;
        for (const auto& record : records)
            if (record.Failed())
                error = "not written: page " + std::to_string(record.pageIndex + 1) + " failed";
        if (error.empty()) together.Commit(error);
        for (auto& record : records) {
            if (!record.skipped.empty() || record.Failed()) continue;
            if (!error.empty())
                record.error = error;
            else
                record.outputs.insert(record.outputs.begin(), together.Target().string());
        }
    }

    // Each part in the kind its input had, into the file of all pages or a file of its own.
    bool WriteCleaned(const std::vector<CleanedPart>& parts, const PageFormat& format, PageRecord& record,
                      ImageFileWriter* together) const {
        // Returns false at the first part that fails, with the error on the record; parts written
        // before that stay in outputs. Outside a shared TIFF, each part gets its own file, named
        // by the stem plus the part's suffix.
        const std::string container = OutputContainer(options_, record.input);
        const OutputKind kind = ChooseOutputKind(format, container, record.notes);
        for (const auto& part : parts) {
            const cv::Mat image = ForOutput(part.image, kind, record.notes);
            std::string error;
            if (together) {
                if (!together->AddPage(image, kind, error)) {
                    record.error = error;
                    return false;
                }
                continue;
            }
            const fs::path target = CleanedStem(options_, record) + part.suffix + "." + container;
            ImageFileWriter file(target, container);
            if (!file.AddPage(image, kind, error) || !file.Commit(error)) {
                record.error = error;
                return false;
            }
            record.outputs.push_back(target.string());
        }
        return true;
    }

    // Analyse only fills the detector results. Clean writes the cleaned parts, and asks for the
    // erased mask only when a report is written. A failed write ends the page before any picture
    // is made.
    void ProcessPage(const LoadedPage& loaded, PageRecord& record, ImageFileWriter* together) const {
        const cv::Mat& page = loaded.image;
        const bool annotate = !options_.annotateDir.empty();
        const bool report = !options_.reportDir.empty();
        cv::Mat erased;
        std::vector<cv::Mat> cleaned;
        if (options_.command == Command::Analyse) {
            record.detectors = AnalysePage(page, options_.detectors);
        } else {
            const std::vector<CleanedPart> parts =
                CleanPage(page, options_.clean, record, report ? &erased : nullptr);
            for (const auto& part : parts) cleaned.push_back(part.image);
            if (!WriteCleaned(parts, loaded.format, record, together)) return;
        }
        if (!annotate && !report) return;
        // The annotated picture is drawn once and reused for both the annotation directory and the
        // report.
        const cv::Mat picture = Annotate(page, record);
        std::string error;
        if (annotate) {
            const fs::path target = fs::path(options_.annotateDir) / (PageStem(record) + ".png");
            if (!WriteImageAtomically(target, picture, error)) {
                record.error = error;
                return;
            }
            record.outputs.push_back(target.string());
        }
        if (report) {
            if (!WriteImageAtomically(fs::path(options_.reportDir) / ReportPictureName(record), picture,
                                      error) ||
                !WriteImageAtomically(fs::path(options_.reportDir) / ReportThumbnailName(record),
                                      Reduce(picture, kThumbnailLongSide), error)) {
                record.error = error;
                return;
            }
            // cleaned is non-empty only for clean, so analyse adds no cleaned or erased pictures
            // to the report.
            if (!cleaned.empty() &&
                (!WriteImageAtomically(fs::path(options_.reportDir) / ReportCleanedName(record),
                                       SideBySide(cleaned, kThumbnailLongSide), error) ||
                 !WriteImageAtomically(fs::path(options_.reportDir) / ReportErasedName(record),
                                       ErasedOverlay(page, erased, kAnnotatedLongSide), error))) {
                record.error = error;
            }
        }
    }

    const Options& options_;
    bool peakPerFile_;
};

// Adds the page number, counted from 1, only for inputs with more than one page.
std::string Describe(const PageRecord& record) {
    std::string name = record.input;
    if (record.pageCount > 1) name += " (page " + std::to_string(record.pageIndex + 1) + ")";
    return name;
}

// A JSON file that takes its name only when the batch is over; "-" is standard output.
class JsonDestination {
public:
    ~JsonDestination() {
        if (file_) std::fclose(file_);
    }

    bool Open(const std::string& path, std::string& error) {
        if (path.empty()) return true;
        if (path == "-") {
            stream_ = stdout;
            return true;
        }
        temporary_ = std::make_unique<TemporaryFile>(path);
        const int fd = temporary_->Create(error);
        if (fd < 0) return false;
        file_ = ::fdopen(fd, "w");
        if (!file_) {
            ::close(fd);
            error = "cannot write " + path;
            return false;
        }
        stream_ = file_;
        return true;
    }

    std::FILE* Stream() { return stream_; }

    bool Close(std::string& error) {
        if (!file_) return true;
        const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
        // The descriptor goes to Commit, which closes it; the stream's buffer is already empty.
        const int fd = ::dup(::fileno(file_));
        std::fclose(file_);
        file_ = nullptr;
        if (!written || fd < 0) {
            if (fd >= 0) ::close(fd);
            error = "cannot write " + temporary_->Target().string() + " (disk full?)";
            return false;
        }
        return temporary_->Commit(fd, error);
    }

private:
    std::FILE* stream_ = nullptr;
    std::FILE* file_ = nullptr;
    std::unique_ptr<TemporaryFile> temporary_;
};

// The decimal digits of value at the end of buffer, without the allocations a signal handler
// may not make; answers where they begin.
char* Digits(int value, char* end) {
    char* at = end;
    unsigned n = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return at;
}

// Loops because write may take only part of the text. It gives up quietly on an error or a
// zero-length write, since a signal handler has nothing better to do.
void Say(int fd, const char* text) {
    size_t size = std::strlen(text);
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

BatchRunner::BatchRunner(const Options& options, std::FILE* messages)
    : options_(options), messages_(messages) {}

void BatchRunner::RequestStop() { stopRequested_ = true; }

// exchange returns the old flag, so only a second signal stops at once, with exit status 128 +
// signal; for example SIGINT (2) gives 130. The first signal only sets the flag and prints the
// pagesInHand_ count.
void BatchRunner::Interrupt(int signal) {
    if (stopRequested_.exchange(true)) StopNowLeavingNoTemporaries(128 + signal);
    const int fd = messageDescriptor_.load();
    char number[16];
    Say(fd, "\npageclean: finishing ");
    Say(fd, Digits(pagesInHand_.load(), number + sizeof number - 1));
    Say(fd, " pages in hand, Ctrl-C again to stop now\n");
}

int BatchRunner::Run() {
    const InputListResult collected = CollectInputs(options_.inputs);
    for (const auto& error : collected.errors) std::fprintf(messages_, "pageclean: %s\n", error.c_str());
    const std::string overwrite = FindOverwrite(options_, collected);
    if (!overwrite.empty()) {
        std::fprintf(messages_,
                     "pageclean: refused: %s; inputs are never overwritten, choose another place\n",
                     overwrite.c_str());
        return 2;
    }
    const std::vector<InputFile> files = SelectShard(collected.files, options_.shard, options_.shardCount);
    if (files.empty()) {
        // Status 0 means the inputs were fine and only this shard is empty. Quiet hides the
        // message only in that case.
        const int status = collected.errors.empty() && !collected.files.empty() ? 0 : 2;
        if (status != 0 || !options_.quiet)
            std::fprintf(messages_, "pageclean: no pages to process%s\n",
                         options_.shardCount > 1 ? " in this shard" : "");
        return status;
    }
    if (!options_.outDir.empty()) {
        std::error_code ec;
        fs::create_directories(options_.outDir, ec);
        if (ec) {
            std::fprintf(messages_, "pageclean: cannot create %s: %s\n", options_.outDir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    JsonDestination json;
    std::string error;
    if (!json.Open(options_.jsonPath, error)) {
        std::fprintf(messages_, "pageclean: %s\n", error.c_str());
        return 2;
    }

    // hardware_concurrency may report 0, hence the floor of 1. There are never more jobs than
    // files; for example 8 cores and 3 files give 3 jobs.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int jobs =
        static_cast<int>(std::min<size_t>(options_.jobs > 0 ? options_.jobs : cores, files.size()));
    // Pages run in parallel; each algorithm runs on one thread, so OpenCV's own pool would only
    // compete with the page workers.
    cv::setNumThreads(1);
    ReuseLargeImageBuffers(jobs);

    // This must be set before any worker starts, so that an interrupt writes to the same place as
    // the other messages.
    messageDescriptor_ = ::fileno(messages_);
    Progress progress(files.size(), !options_.quiet && ::isatty(::fileno(messages_)), messages_);
    OrderedRecordWriter writer(files.size(), json.Stream());
    FileProcessor processor(options_, jobs == 1);
    std::atomic<size_t> next{0};
    std::atomic<size_t> failedFiles{0};
    const auto start = std::chrono::steady_clock::now();

    auto worker = [&]() {
        for (;;) {
            // The flag is checked before taking an index. A stop therefore lets the files already
            // taken finish, while no new file starts.
            if (stopRequested_) return;
            // fetch_add hands each index to exactly one thread. Indices past the end mean there is
            // no more work.
            const size_t index = next.fetch_add(1);
            if (index >= files.size()) return;
            ++pagesInHand_;
            std::vector<PageRecord> records = processor.Process(files[index]);
            bool failed = false;
            for (const auto& record : records) {
                if (!record.Failed()) continue;
                failed = true;
                progress.Message("pageclean: FAILED " + Describe(record) + ": " + record.error);
            }
            if (failed) ++failedFiles;
            writer.Put(index, std::move(records));
            --pagesInHand_;
            if (!options_.quiet) progress.PageDone(failed);
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is itself one of the jobs, so only jobs − 1 extra threads start.
    for (int i = 1; i < jobs; ++i) pool.emplace_back(worker);
    worker();
    for (auto& thread : pool) thread.join();
    if (!options_.quiet) progress.Finish();

    const double seconds = MillisecondsSince(start) / 1000.0;
    // Every worker has joined, so the records can be read without the writer's lock.
    const std::vector<PageRecord>& records = writer.All();
    size_t failedPages = 0;
    size_t skippedPages = 0;
    for (const auto& record : records) {
        failedPages += record.Failed() ? 1 : 0;
        skippedPages += record.skipped.empty() ? 0 : 1;
    }

    bool writeFailed = false;
    // The JSON is committed even after a stop, so the records already written stay usable.
    if (!json.Close(error)) {
        std::fprintf(messages_, "pageclean: %s\n", error.c_str());
        writeFailed = true;
    }
    if (!options_.reportDir.empty()) {
        BatchSummary summary;
        summary.command = options_.command == Command::Analyse ? "analyse" : "clean";
        summary.pages = records.size();
        summary.failed = failedPages;
        summary.seconds = seconds;
        summary.jobs = jobs;
        const fs::path index = fs::path(options_.reportDir) / "index.html";
        if (!WriteFileAtomically(index, RenderReport(records, summary), error)) {
            std::fprintf(messages_, "pageclean: %s\n", error.c_str());
            writeFailed = true;
        } else if (!options_.quiet) {
            std::fprintf(messages_, "pageclean: report %s\n", index.string().c_str());
        }
    }
    // A stop counts only when some file was never started. A request that came after the last file
    // was taken changes nothing.
    const bool stopped = next.load() < files.size() && stopRequested_;
    if (!options_.quiet || stopped) {
        const std::string skipped = skippedPages > 0 ? ", " + std::to_string(skippedPages) + " skipped" : "";
        std::fprintf(
            messages_,
            "pageclean: %zu pages from %zu files in %.1f s (%.2f pages/s, %d jobs), %zu failed%s%s\n",
            records.size(), files.size(), seconds, seconds > 0 ? records.size() / seconds : 0.0, jobs,
            failedPages, skipped.c_str(), stopped ? "; stopped early on request" : "");
    }
    // Exit 1 covers failed pages, failed JSON or report writes, an early stop and input errors.
    // Setup problems returned 2 earlier.
    if (failedPages > 0 || writeFailed || stopped || !collected.errors.empty()) return 1;
    return 0;
}

}  // namespace pageclean
