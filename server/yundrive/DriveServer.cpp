#include "DriveServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace yundrive {

namespace {

/// Pause between checks while a stop waits for the serving loop to start, milliseconds.
constexpr int kStopPollMs = 10;

}  // namespace

DriveServer::DriveServer(DataFolder& folder, int64_t tokenLifetime, std::ostream& logOut)
    : users_(folder.Database()),
      tokens_(folder.Database(), tokenLifetime),
      authenticator_(users_, tokens_),
      log_(logOut),
      accounts_(users_, tokens_, authenticator_, folder.Key(), hasher_, log_),
      server_(std::make_unique<httplib::Server>()) {
    server_->set_payload_max_length(kMaxPayloadBytes);
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        log_.Begin(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        log_.Write(request, response);
    });
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content("internal server error", "text/plain; charset=utf-8");
        });
    accounts_.Register(*server_);
}

DriveServer::~DriveServer() = default;

int DriveServer::Bind(const std::string& host, int port) {
    if (port == 0) {
        const int bound = server_->bind_to_any_port(host);
        if (bound <= 0) throw std::runtime_error("cannot listen on " + host + " (any port)");
        return bound;
    }
    if (!server_->bind_to_port(host, port)) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    return port;
}

bool DriveServer::Run() {
    bool ok = true;
    if (!stopRequested_) ok = server_->listen_after_bind();
    finished_ = true;
    return ok;
}

void DriveServer::Stop() {
    stopRequested_ = true;
    // A stop that comes between the check in Run() and the start of the serving loop would be
    // lost: wait until the loop runs (or Run() has returned) and stop it then.
    while (!finished_) {
        if (server_->is_running()) {
            server_->stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
    }
}

}  // namespace yundrive
