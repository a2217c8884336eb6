/*
 * Implements the scripted HTTP double. The constructor binds a loopback listener on a port the
 * kernel picks and starts one server thread, which polls the listener and a wake pipe. Each
 * accepted connection is served to the end on that thread before the next one is accepted: the raw
 * head and declared body are read, the request is recorded, and the next scripted response (or the
 * default) is taken under the mutex and written in the shape its flags describe. Stop sets the
 * stopping flag, signals the condition variable that waits inside responses use, and writes to the
 * pipe to wake polls; the thread is joined before the listener is closed.
 */
#include "ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>

namespace {

// Upper bound for reading one request head; the client under test sends it at once.
constexpr int kReadTimeoutMilliseconds = 5000;
// A head that grows past this without its blank line ends the connection unanswered and
// unrecorded.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// Largest request body the double reads and records.
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

int BindLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog >= 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Codes not listed here, such as 902, get the phrase "Status".
std::string ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Loops because send may take only part of the data; MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of SIGPIPE, and any error or zero return just stops sending.
void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Makes the coming close of `fd` send a reset (RST) instead of an orderly end (FIN).
void ResetConnection(int fd) {
    // Linger on with a zero timeout: the close discards any unsent data.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace

// Returns the first match only; an empty result cannot tell an absent header from an empty one,
// which HasHeader can.
std::string ScriptedHttpServer::Request::Header(const std::string& name) const {
    for (const auto& h : headers)
        if (::strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return std::string();
}

bool ScriptedHttpServer::Request::HasHeader(const std::string& name) const {
    for (const auto& h : headers)
        if (::strcasecmp(h.first.c_str(), name.c_str()) == 0) return true;
    return false;
}

std::vector<std::string> ScriptedHttpServer::Request::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
}

// The thread starts last, once the listener and the wake pipe exist, since Run uses both at once.
ScriptedHttpServer::ScriptedHttpServer() {
    listener_ = BindLoopback(16, port_);
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    thread_ = std::thread([this] { Run(); });
}

// Stop joins the thread before the pipe is closed, because the thread polls the pipe's read end.
ScriptedHttpServer::~ScriptedHttpServer() {
    Stop();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

std::wstring ScriptedHttpServer::BaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

// The mutex guards the script against Serve, which takes from it on the server thread; responses
// are used in the order appended, one per connection.
void ScriptedHttpServer::Answer(Response response) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(response));
}

void ScriptedHttpServer::SetDefault(Response response) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = std::move(response);
}

// Returns a copy, so the caller can read it while the server keeps recording.
std::vector<ScriptedHttpServer::Request> ScriptedHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void ScriptedHttpServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A repeated call only joins the thread if it is still joinable, and returns.
        if (stopping_) {
            if (thread_.joinable()) thread_.join();
            return;
        }
        stopping_ = true;
    }
    // The flag is set under the lock before notifying, so every WaitForStop predicate sees it; the
    // pipe byte wakes any poll in Run or Serve, and since it is never read, every later poll finds
    // the pipe readable too.
    stopped_.notify_all();
    const char byte = 0;
    (void)!::write(wakePipe_[1], &byte, 1);
    // Joined before the listener is closed, because Run polls and accepts on it.
    if (thread_.joinable()) thread_.join();
    // Closing the listener makes the port refuse further connections.
    ::close(listener_);
    listener_ = -1;
}

bool ScriptedHttpServer::WaitForStop(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (milliseconds < 0) {
        stopped_.wait(lock, [this] { return stopping_; });
        return true;
    }
    // Returns the predicate's value at the end, so true means stopping was set within the time.
    return stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

void ScriptedHttpServer::Run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is retried.
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe is checked before the listener, so a pending connection is not accepted
        // after Stop.
        if (fds[1].revents != 0) return;
        if (fds[0].revents & POLLIN) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            // Connections are served one after another on this thread: a response that holds its
            // connection (never answering, stalling, a slow drip) delays every later connection
            // until it ends or Stop.
            Serve(connection);
            ::close(connection);
        }
    }
}

void ScriptedHttpServer::Serve(int connection) {
    std::string head;
    char chunk[4096];
    // Reads in chunks until the blank line that ends the head, or until the size limit; the last
    // chunk may already hold body bytes, which are kept for the body below.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHeadBytes) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // Five seconds of silence, a stop or a closed peer drops the connection without recording
        // a request.
        if (::poll(fds, 2, kReadTimeoutMilliseconds) <= 0 || fds[1].revents != 0) return;
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        head.append(chunk, static_cast<std::size_t>(n));
    }
    const auto headEnd = head.find("\r\n\r\n");
    if (headEnd == std::string::npos) return;

    Request request;
    std::istringstream lines(head.substr(0, headEnd));
    std::string line;
    std::getline(lines, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream requestLine(line);
    std::string version;
    // The version is read and discarded; a missing field leaves its string empty.
    requestLine >> request.method >> request.target >> version;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        // Lines without a colon are skipped; names keep their case as sent, and values lose only
        // leading spaces, so trailing spaces stay.
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        request.headers.emplace_back(line.substr(0, colon), value);
    }

    // The body: what came with the head, then the rest up to the declared length.
    const std::string declared = request.Header("Content-Length");
    if (!declared.empty()) {
        // Capped at kMaxBodyBytes: a declared 20 MiB reads and keeps only the first 16 MiB.
        const std::size_t length = std::min<std::size_t>(std::stoull(declared), kMaxBodyBytes);
        // Sent before reading the body, since a client that expects 100-continue may hold its body
        // back until this arrives.
        if (::strcasecmp(request.Header("Expect").c_str(), "100-continue") == 0)
            SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n");
        request.body = head.substr(headEnd + 4);
        // Example: Content-Length 10 with 4 body bytes already in the head reads on until there
        // are 10; a timeout, stop or close ends the loop early with what has arrived.
        while (request.body.size() < length) {
            pollfd fds[2] = {{connection, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, kReadTimeoutMilliseconds) <= 0 || fds[1].revents != 0) break;
            const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request.body.append(chunk, static_cast<std::size_t>(n));
        }
        // Bytes beyond the declared (or capped) length are dropped.
        if (request.body.size() > length) request.body.resize(length);
    }

    Response response;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the response is chosen, so requests answered with a reset, or never
        // answered, still show in Requests().
        requests_.push_back(request);
        if (!script_.empty()) {
            response = script_.front();
            script_.pop_front();
        } else {
            response = default_;
        }
    }
    // neverAnswer wins over every other field of the response.
    if (response.neverAnswer) {
        WaitForStop(-1);
        return;
    }
    // A stop during the delay leaves the request unanswered.
    if (response.delayMilliseconds > 0 && WaitForStop(response.delayMilliseconds)) return;
    // A reset without a cut closes at once with RST and sends no byte; with a cut, the reset comes
    // after the partial body below.
    if (response.reset && response.cutAfterBodyBytes < 0) {
        ResetConnection(connection);
        return;
    }

    std::ostringstream answer;
    answer << "HTTP/1.1 " << response.status << ' ' << ReasonPhrase(response.status) << "\r\n";
    answer << "Content-Type: text/plain; charset=utf-8\r\n";
    // The announced length is always the full body, even when a drip stops early, a stall holds or
    // a cut sends fewer bytes; a response without a body value announces 0.
    answer << "Content-Length: " << (response.body ? response.body->size() : 0) << "\r\n";
    answer << "Connection: close\r\n\r\n";
    // Checked in this order: drip, then stall, then cut, so a drip with a cut set still sends the
    // whole body slowly.
    if (response.dripMilliseconds > 0 && response.body) {
        SendAll(connection, answer.str());
        for (const char byte : *response.body) {
            // The wait comes before each byte, so the first byte also waits; a stop ends the body
            // partway.
            if (WaitForStop(response.dripMilliseconds)) return;
            SendAll(connection, std::string(1, byte));
        }
        return;
    }
    if (response.stallAfterHeaders) {
        SendAll(connection, answer.str());
        WaitForStop(-1);
        return;
    }
    if (response.cutAfterBodyBytes >= 0 && response.body) {
        // Example: body "hello" with cutAfterBodyBytes 2 announces 5 bytes and sends "he"; a cut
        // above the size sends the whole body.
        const std::size_t kept = std::min<std::size_t>(response.body->size(), response.cutAfterBodyBytes);
        SendAll(connection, answer.str() + response.body->substr(0, kept));
        // The reset takes effect at the close in Run.
        if (response.reset) ResetConnection(connection);
        return;
    }
    if (response.body) answer << *response.body;
    SendAll(connection, answer.str());
}

int ClosedLoopbackPort() {
    // The port stays bound (never listening) for the life of the test program: a port that was
    // merely closed again goes back to the kernel, and a server started by a test running beside
    // this one can be handed it, which turns "refused" into someone else's answer. A bound socket
    // that does not listen answers every connection with a reset, and without SO_REUSEADDR nobody
    // else can bind the port while it is held.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            throw std::runtime_error("bind failed");
        }
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return static_cast<int>(ntohs(address.sin_port));  // fd is held on purpose until exit
    }();
    // Every call returns the same port, chosen on the first call.
    return port;
}
