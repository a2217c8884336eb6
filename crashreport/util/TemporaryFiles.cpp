/*
 * Keeps a process-wide registry of folder and name-prefix pairs under a mutex; each Registration
 * adds its pair under a fresh token and erases it when destroyed. RemoveOnTermination installs
 * handlers that only write the signal number into a pipe. A detached watcher thread, blocked on
 * that pipe, then removes everything registered and sends the signal again. RemoveMatching does
 * the removal for both RemoveNow and RemoveAll.
 */
#include "util/TemporaryFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace crashreport {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, std::pair<std::string, std::string>> entries;  // token -> folder, name prefix
    int nextToken = 1;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: the watcher may outlive main
    return *registry;
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // write may change errno, which the interrupted code could be about to read. This single write
    // is a call permitted inside a signal handler.
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

void WatchForTermination() {
    unsigned char number = 0;
    while (true) {
        const ssize_t got = ::read(signalPipe[0], &number, 1);
        if (got == 1) break;
        // A read cut short by a signal is retried. End of file or another error ends the watcher
        // without removing anything.
        if (got < 0 && errno == EINTR) continue;
        return;
    }
    // Runs in the watcher thread, outside signal context, so taking the lock and deleting folders
    // is allowed here. Restoring the default action before kill makes the process end as the
    // signal would have.
    TemporaryFiles::RemoveAll();
    std::signal(number, SIG_DFL);
    ::kill(::getpid(), number);
}

}  // namespace

TemporaryFiles::Registration::Registration(std::string folder, std::string namePrefix)
    : folder_(std::move(folder)), namePrefix_(std::move(namePrefix)) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Tokens keep two registrations of the same folder and prefix apart, so destroying one leaves
    // the other's entry in place.
    token_ = registry.nextToken++;
    registry.entries[token_] = {folder_, namePrefix_};
}

TemporaryFiles::Registration::~Registration() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.entries.erase(token_);
}

void TemporaryFiles::Registration::RemoveNow() const { RemoveMatching(folder_, namePrefix_); }

void TemporaryFiles::RemoveMatching(const std::string& folder, const std::string& namePrefix) {
    if (namePrefix.empty()) return;
    std::error_code error;
    const std::filesystem::path base =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::filesystem::directory_iterator it(base, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, namePrefix.size(), namePrefix) != 0) continue;
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
}

void TemporaryFiles::RemoveAll() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& [token, entry] : registry.entries) RemoveMatching(entry.first, entry.second);
}

void TemporaryFiles::RemoveOnTermination() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
        std::thread(WatchForTermination).detach();
        struct sigaction action = {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // System calls interrupted by the handler resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (const int signal : kTerminationSignals) {
            // A signal the starter chose to ignore (a tool started under nohup) stays ignored.
            struct sigaction current = {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

}  // namespace crashreport
