/*
 * Writes each output under a hidden temporary name and renames it into place, while a process-wide
 * table lets a forced stop delete temporaries still in flight. TemporaryFile claims a table slot,
 * creates its file exclusively, and on Commit flushes, closes, renames and frees the slot; dropped
 * uncommitted, it removes the file. Each creation, rename and removal runs inside a Step, which
 * StopNowLeavingNoTemporaries waits out before unlinking every name left and exiting.
 * WriteFileAtomically and ImageFileWriter build on TemporaryFile.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ImageEncoder.h"
#include "TiffWriter.h"

namespace pageclean {
namespace {

// Room for the temporaries of every job at once (the jobs are bounded far below this); a write
// beyond it still works, only a forced stop could then leave its temporary behind.
constexpr size_t kMostTemporariesInFlight = 4096;
constexpr long kStopPollNanoseconds = 1000000;  // 1 ms

// The names of the temporaries in flight. A name is set before its file is created and cleared
// only inside a Step, so once stopping_ is set and the steps under way are over, every name in
// the table stays valid until the process ends.
std::array<std::atomic<const char*>, kMostTemporariesInFlight> inFlight{};
std::atomic<bool> stopping{false};
std::atomic<int> stepsUnderWay{0};

// A creation, rename or removal of a temporary, which a forced stop lets finish before it
// removes what is left. Interrupts are held back on this thread meanwhile, so the stop never
// waits on the thread it runs on; once a stop has begun, a new step waits here for the end.
class Step {
public:
    // Signals are blocked before the count rises, and the count rises before stopping is read: a
    // stop either sees this step counted and waits for it, or this step sees stopping, leaves the
    // count and parks in pause until the stop's _exit ends the process.
    Step() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
        stepsUnderWay.fetch_add(1);
        if (stopping.load()) {
            stepsUnderWay.fetch_sub(1);
            for (;;) ::pause();
        }
    }
    // The count drops before the mask is restored, so a signal held back during the step reaches a
    // handler that no longer waits on it.
    ~Step() {
        stepsUnderWay.fetch_sub(1);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    sigset_t previous_;
};

// compare_exchange_strong takes a slot only while it is still null, so two threads never share
// one; with all 4096 taken it answers -1 and the file goes untracked.
int Claim(const char* name) {
    for (size_t i = 0; i < inFlight.size(); ++i) {
        const char* expected = nullptr;
        if (inFlight[i].compare_exchange_strong(expected, name)) return static_cast<int>(i);
    }
    return -1;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned long> counter{0};
    // The process id keeps concurrent runs apart and the shared counter keeps this process's names
    // apart: the first temporary for out/p1.png in process 4321 is out/.p1.png.part-4321-0.
    const std::string name = "." + target.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

// Loops because write may take only part of the buffer, and retries calls cut short by a signal.
bool WriteAll(int fd, const char* data, size_t size, std::string& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& target)
    : target_(target), temporary_(TemporaryNameFor(target)) {}

TemporaryFile::~TemporaryFile() {
    if (slot_ < 0 && !created_) return;
    Step step;
    if (created_) ::unlink(temporary_.c_str());
    if (slot_ >= 0) inFlight[static_cast<size_t>(slot_)].store(nullptr);
}

int TemporaryFile::Create(std::string& error) {
    std::error_code fsError;
    if (!target_.parent_path().empty()) {
        std::filesystem::create_directories(target_.parent_path(), fsError);
        if (fsError) {
            error = "cannot create folder " + target_.parent_path().string() + ": " + fsError.message();
            return -1;
        }
    }
    // The name is in the table before the file exists, so no created temporary is missing from it;
    // a repeated Create does not claim again.
    if (slot_ < 0) slot_ = Claim(temporary_.c_str());
    Step step;
    const int fd = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temporary_.string() + ": " + std::strerror(errno);
        return -1;
    }
    created_ = true;
    return fd;
}

bool TemporaryFile::Commit(int fd, std::string& error) {
    std::string reason;
    bool ok = true;
    // fsync comes before the rename so the target name never points at data not yet on the disk.
    if (::fsync(fd) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    // The descriptor is closed even after a failed fsync; the first error is the one reported.
    if (::close(fd) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok) {
        Step step;
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            reason = std::strerror(errno);
            ok = false;
        } else {
            // Only a successful rename forgets the temporary; a failed one leaves created_ set, so
            // the destructor removes it.
            created_ = false;
            if (slot_ >= 0) inFlight[static_cast<size_t>(slot_)].store(nullptr);
            slot_ = -1;
        }
    }
    if (!ok) error = "cannot write " + target_.string() + ": " + reason;
    return ok;
}

bool WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes, std::string& error) {
    TemporaryFile file(target);
    const int fd = file.Create(error);
    if (fd < 0) return false;
    std::string reason;
    // On a failed write the descriptor is closed here and file's destructor removes the temporary.
    if (!WriteAll(fd, bytes.data(), bytes.size(), reason)) {
        ::close(fd);
        error = "cannot write " + target.string() + ": " + reason;
        return false;
    }
    return file.Commit(fd, error);
}

ImageFileWriter::ImageFileWriter(const std::filesystem::path& target, const std::string& container,
                                 int pageCount)
    : file_(target), container_(container), pageCount_(pageCount) {}

ImageFileWriter::~ImageFileWriter() {
    // The TIFF writer is released before the descriptor it was opened on is closed; an uncommitted
    // temporary is then removed by file_'s own destructor.
    tiff_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool ImageFileWriter::AddPage(const cv::Mat& image, const OutputKind& kind, std::string& error) {
    const bool tiff = container_ == "tif";
    if (kind.container != container_ || (pages_ > 0 && !tiff)) {
        error = "a " + container_ + " file holds one page of its own kind";
        return false;
    }
    std::string bytes;
    // Single-page kinds are encoded before the file is created, so a failed encoding leaves
    // nothing on the disk.
    if (!tiff && !EncodePage(image, kind, bytes, error)) return false;
    if (fd_ < 0) {
        fd_ = file_.Create(error);
        if (fd_ < 0) return false;
        if (tiff) {
            tiff_ = std::make_unique<TiffWriter>();
            if (!tiff_->Open(fd_, file_.Target().string(), error)) return false;
        }
    }
    ++pages_;
    if (tiff) return tiff_->AddPage(image, kind, pageCount_, error);
    std::string reason;
    if (!WriteAll(fd_, bytes.data(), bytes.size(), reason)) {
        error = "cannot write " + file_.Target().string() + ": " + reason;
        return false;
    }
    return true;
}

bool ImageFileWriter::Commit(std::string& error) {
    if (fd_ < 0 || pages_ == 0) {
        error = "nothing to write to " + file_.Target().string();
        return false;
    }
    if (tiff_ && !tiff_->Close(error)) return false;
    // fd_ is cleared before Commit takes the descriptor, so the destructor does not close it a
    // second time.
    const int fd = fd_;
    fd_ = -1;
    return file_.Commit(fd, error);
}

bool WriteImageAtomically(const std::filesystem::path& target, const cv::Mat& image, std::string& error) {
    std::string extension = target.extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<int> parameters;
    if (extension == ".jpg" || extension == ".jpeg") parameters = {cv::IMWRITE_JPEG_QUALITY, 95};
    std::vector<uchar> encoded;
    try {
        // cv::imencode picks the format from the lower-cased extension and can throw
        // cv::Exception, which is turned into an error here.
        if (!cv::imencode(extension, image, encoded, parameters)) {
            error = "cannot encode " + target.string();
            return false;
        }
    } catch (const cv::Exception& e) {
        error = "cannot encode " + target.string() + ": " + e.what();
        return false;
    }
    return WriteFileAtomically(target, std::string(encoded.begin(), encoded.end()), error);
}

void StopNowLeavingNoTemporaries(int status) {
    // Setting stopping first makes every later Step park, so once the count reaches zero the table
    // no longer changes; _exit then ends the process without running destructors.
    stopping.store(true);
    const timespec pause{0, kStopPollNanoseconds};
    while (stepsUnderWay.load() > 0) ::nanosleep(&pause, nullptr);
    for (auto& name : inFlight)
        if (const char* path = name.load()) ::unlink(path);
    ::_exit(status);
}

}  // namespace pageclean
