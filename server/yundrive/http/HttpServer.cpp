#include "HttpServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "HttpSession.h"

namespace yundrive {

namespace net = boost::asio;
using net::ip::tcp;

namespace {

constexpr char kSomaxconnPath[] = "/proc/sys/net/core/somaxconn";
/// Wait after a failed accept (no descriptor left, for instance) before the next one.
constexpr std::chrono::milliseconds kAcceptPause{100};
constexpr int kMinIoThreads = 2;
constexpr int kMinWorkerThreads = 4;

/// `limits` with the thread counts left at 0 filled in from the number of processors.
HttpLimits WithThreadCounts(HttpLimits limits) {
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (limits.ioThreads <= 0) limits.ioThreads = std::max(kMinIoThreads, processors / 2);
    if (limits.workerThreads <= 0) limits.workerThreads = std::max(kMinWorkerThreads, processors);
    return limits;
}

}  // namespace

struct HttpServer::State {
    State(const HttpRouter& router, RequestLog& log, const HttpLimits& limits)
        : workers(static_cast<size_t>(limits.workerThreads)),
          context(std::make_shared<HttpSession::Context>(router, log, limits, workers)),
          acceptor(io),
          acceptPause(io) {}

    void Accept() {
        acceptor.async_accept(net::make_strand(io), [this](boost::system::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
            if (ec) {
                // Out of descriptors or memory: accepting again at once would only spin.
                acceptPause.expires_after(kAcceptPause);
                acceptPause.async_wait([this](boost::system::error_code) { Accept(); });
                return;
            }
            Admit(std::move(socket));
            Accept();
        });
    }

    /// Serves `socket` unless the server or its peer holds all the connections it may.
    void Admit(tcp::socket socket) {
        boost::system::error_code ec;
        if (context->connections.load() >= context->limits.maxConnections) {
            socket.close(ec);
            return;
        }
        std::string sharePeer;
        if (!context->limits.trustForwardedFor) {
            const auto endpoint = socket.remote_endpoint(ec);
            if (!ec) sharePeer = ConnectionShare::PeerOf(endpoint.address());
            if (!ec && !context->share.Take(sharePeer)) {
                socket.close(ec);
                return;
            }
        }
        std::make_shared<HttpSession>(std::move(socket), context, std::move(sharePeer))->Start();
    }

    net::thread_pool workers;
    std::shared_ptr<HttpSession::Context> context;
    // Declared after the context and the pool: sessions left in its queues go first.
    net::io_context io;
    tcp::acceptor acceptor;
    net::steady_timer acceptPause;
    std::atomic<bool> stopRequested{false};
};

HttpServer::HttpServer(const HttpRouter& router, RequestLog& log, const HttpLimits& limits)
    : state_(std::make_unique<State>(router, log, WithThreadCounts(limits))) {}

HttpServer::~HttpServer() {
    Stop();
    state_->workers.join();
}

int HttpServer::ListenBacklog() {
    // listen() silently cuts a longer queue to this value, so asking for it is asking for the most.
    std::ifstream file(kSomaxconnPath);
    int value = 0;
    if (file >> value && value > 0) return value;
    return SOMAXCONN;
}

int HttpServer::Bind(const std::string& host, int port) {
    boost::system::error_code ec;
    tcp::resolver resolver(state_->io);
    const auto results = resolver.resolve(host, std::to_string(port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    const std::string where = host + ":" + std::to_string(port);
    if (ec || results.empty()) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
    const tcp::endpoint endpoint = results.begin()->endpoint();
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(ListenBacklog(), ec);
    if (ec) {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
    }
    return acceptor.local_endpoint().port();
}

bool HttpServer::Run() {
    if (state_->stopRequested) return true;
    if (!state_->acceptor.is_open()) return false;
    state_->Accept();
    const int threads = state_->context->limits.ioThreads;
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) helpers.emplace_back([this] { state_->io.run(); });
    state_->io.run();
    for (auto& helper : helpers) helper.join();
    return true;
}

void HttpServer::Stop() {
    state_->stopRequested = true;
    // Stopping the loop also holds before Run(): a stopped io_context returns from run() at once.
    net::post(state_->io, [this] {
        boost::system::error_code ignored;
        state_->acceptor.close(ignored);
    });
    state_->io.stop();
}

}  // namespace yundrive
