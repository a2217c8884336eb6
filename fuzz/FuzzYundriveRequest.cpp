// Hands one request to the drive server's routes in process (no socket): the account and
// storage handlers with their header, path and body checks, uploads through their body sinks.
//
// Input layout (text): a request line "METHOD TARGET", header lines "Name: value", an empty
// line, then the body. "{token}" in a header value stands for a valid login token of the
// drive's one user, so that the handlers behind the login check are reached too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "DataFolder.h"
#include "DriveServer.h"
#include "PasswordHasher.h"
#include "TokenStore.h"
#include "UserStore.h"

namespace {

// Small, so that the uploads of a long run keep within a small folder.
constexpr int64_t kUserCapacity = 256 * 1024;

// One drive for the whole run, removed with its folder when the process ends.
struct Drive {
    Drive() {
        directory = std::filesystem::temp_directory_path() / ("fuzz-yundrive-" + std::to_string(getpid()));
        std::filesystem::remove_all(directory);
        folder = std::make_unique<yundrive::DataFolder>(yundrive::DataFolder::Create(directory.string()));
        yundrive::UserRecord user;
        user.username = "alice";
        user.realname = "Alice";
        user.passwordHash = yundrive::PasswordHasher().Hash("secret");
        user.totalCap = kUserCapacity;
        const int64_t id = yundrive::UserStore(folder->Database()).Add(user, 1);
        token = yundrive::TokenStore(folder->Database(), yundrive::TokenStore::kDefaultLifetime).Issue(id);
        server = std::make_unique<yundrive::DriveServer>(*folder, yundrive::ServeSettings{}, log);
    }
    ~Drive() {
        server.reset();
        folder.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::filesystem::path directory;
    std::unique_ptr<yundrive::DataFolder> folder;
    // The request log of a long run would only grow: it goes nowhere.
    std::ostream log{nullptr};
    std::unique_ptr<yundrive::DriveServer> server;
    std::string token;
};

Drive& TheDrive() {
    static Drive drive;
    return drive;
}

std::string ReadLine(const std::string& text, std::size_t& position) {
    const std::size_t end = text.find('\n', position);
    std::string line = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string WithToken(std::string value, const std::string& token) {
    const std::string marker = "{token}";
    for (std::size_t at = value.find(marker); at != std::string::npos;
         at = value.find(marker, at + token.size()))
        value.replace(at, marker.size(), token);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Drive& drive = TheDrive();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;

    yundrive::HttpRequest request;
    const std::string requestLine = ReadLine(text, position);
    const std::size_t space = requestLine.find(' ');
    request.method = requestLine.substr(0, space);
    request.target = space == std::string::npos ? "/" : requestLine.substr(space + 1);
    request.path = request.target.substr(0, request.target.find('?'));
    request.peer = "127.0.0.1";
    for (std::string line = ReadLine(text, position); !line.empty(); line = ReadLine(text, position)) {
        const std::size_t colon = line.find(':');
        yundrive::HttpHeader header;
        header.name = line.substr(0, colon);
        if (colon != std::string::npos) header.value = WithToken(line.substr(colon + 1), drive.token);
        while (!header.value.empty() && header.value.front() == ' ') header.value.erase(0, 1);
        request.headers.push_back(header);
        if (position >= text.size()) break;
    }
    const std::string body = text.substr(position);
    // The server hands a sink exactly the declared length; a shorter body is a peer that left.
    request.contentLength = body.size();
    request.hasBody = !body.empty();

    yundrive::RouteAnswer answer = drive.server->Router().Dispatch(request);
    if (answer.sink) {
        bool refused = false;
        for (std::size_t at = 0; at < body.size() && !refused; at += 4096)
            refused = answer.sink->Write(body.data() + at, std::min<std::size_t>(4096, body.size() - at))
                          .has_value();
        if (!refused) answer.sink->Finish();
    }
    return 0;
}
