/*
 * Turns each answered request into one log line. Loggable replaces signed path tails by the
 * HideAfter rules. FormatLine joins the UTC time, peer, method, path, status and user, escaping
 * each through Sanitise. Write does all formatting before taking the mutex, which guards only the
 * stream output.
 */
#include "RequestLog.h"

#include <cstdio>
#include <ctime>

#include "UnixTime.h"

namespace yundrive {

namespace {

/// Printable ASCII stays; everything else (control characters, UTF-8 bytes, backslash) becomes \xHH.
std::string Sanitise(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[5];
            // Five bytes hold the four characters of \xHH plus the terminator; a newline byte 0x0A
            // becomes the text \x0A.
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string UtcTime(int64_t timestamp) {
    const std::time_t time = static_cast<std::time_t>(timestamp);
    std::tm parts{};
    // gmtime_r fills the caller's own parts, so Write calls on several threads never share
    // gmtime's static result.
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

RequestLog::RequestLog(std::ostream& out) : out_(out) {}

void RequestLog::HideAfter(const std::string& prefix, size_t keptSegments) {
    hidden_.push_back({prefix, keptSegments});
}

std::string RequestLog::Loggable(const std::string& path) const {
    for (const Hidden& hidden : hidden_) {
        // Only the first prefix that matches applies, in the order HideAfter added them; the loop
        // returns inside.
        if (path.compare(0, hidden.prefix.size(), hidden.prefix) != 0) continue;
        size_t end = hidden.prefix.size();
        // Each kept segment moves end past its next slash. For prefix "/dl/" with one kept
        // segment, "/dl/abc/sig" gives end 8 and the line "/dl/abc/[hidden]". For "/dl/abc", no
        // slash is found, end stays 4 and the line is "/dl/[hidden]".
        for (size_t kept = 0; kept < hidden.keptSegments && end < path.size(); ++kept) {
            const size_t slash = path.find('/', end);
            if (slash == std::string::npos) break;
            end = slash + 1;
        }
        const std::string shown = path.substr(hidden.prefix.size(), end - hidden.prefix.size());
        // For "/dl/abc/", end reaches the path's length and nothing is left to hide, so only
        // "/dl/[hidden]" is written rather than the whole kept segment.
        if (shown.find('%') != std::string::npos || (end >= path.size() && end != hidden.prefix.size())) {
            // A kept part that is escaped, or a path without the hidden part: only the prefix.
            return hidden.prefix + kHiddenMark;
        }
        return path.substr(0, end) + kHiddenMark;
    }
    return path;
}

void RequestLog::Write(const HttpRequest& request, int status) {
    const std::string line =
        FormatLine(UnixTime::Now(), request.peer, request.method.empty() ? "-" : request.method,
                   request.path.empty() ? "-" : Loggable(request.path), status, request.user);
    // The flush after each line makes it show at once, even if the process ends abruptly.
    std::lock_guard<std::mutex> guard(mutex_);
    out_ << line << '\n' << std::flush;
}

std::string RequestLog::FormatLine(int64_t timestamp, const std::string& peer, const std::string& method,
                                   const std::string& path, int status, const std::string& username) {
    return UtcTime(timestamp) + ' ' + Sanitise(peer.empty() ? "-" : peer) + ' ' + Sanitise(method) + ' ' +
           Sanitise(path) + ' ' + std::to_string(status) +
           " user=" + (username.empty() ? "-" : Sanitise(username));
}

}  // namespace yundrive
