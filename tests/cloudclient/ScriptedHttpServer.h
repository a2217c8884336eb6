#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A scripted HTTP/1.1 test double on 127.0.0.1 for the cloud client's tests.
//
// It answers each connection with the next canned response of its script (or the default
// response once the script is used up) and records every request exactly as it arrived:
// method, target, and the header lines in the order sent. A parsing library would keep headers
// in a map and lose that order, so the double reads the raw request itself.
class ScriptedHttpServer {
public:
    struct Response {
        int status = 200;
        // The body; no value answers with "Content-Length: 0" (a response without a body).
        std::optional<std::string> body = std::string("ok");
        // Waits this long before answering (cut short when the server stops).
        int delayMilliseconds = 0;
        // Keeps the connection open without answering until the server stops.
        bool neverAnswer = false;
        // Sends the body one byte at a time, this long apart (a server that trickles).
        int dripMilliseconds = 0;
        // Sends the head announcing the whole body, then holds the connection without a body
        // byte until the server stops (a server that stalls after its headers).
        bool stallAfterHeaders = false;
        // Sends the head announcing the whole body and only this many of its bytes, then closes
        // the connection (negative: the whole body). A truncated answer.
        int cutAfterBodyBytes = -1;
        // Closes the connection with a reset instead of an orderly close: at the cut, or, with
        // no cut, right after reading the request without answering at all.
        bool reset = false;
    };

    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;  // in the order received
        // The request body (read when the request declares a Content-Length).
        std::string body;
        // Value of the first header named `name` (case-insensitive); empty when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
        // Header names in the order received.
        std::vector<std::string> HeaderNames() const;
    };

    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::wstring BaseUrl() const;

    // Appends a response to the script.
    void Answer(Response response);
    // The response used once the script is used up (initially 200 with body "ok").
    void SetDefault(Response response);
    // Every request received so far.
    std::vector<Request> Requests() const;

    // Ends serving; afterwards the port refuses connections. Requests() stays readable.
    void Stop();

private:
    void Run();
    void Serve(int connection);
    // Waits up to `milliseconds` (forever when negative) or until Stop; true when stopped.
    bool WaitForStop(int milliseconds);

    int listener_ = -1;
    int port_ = 0;
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::deque<Response> script_;
    Response default_;
    std::vector<Request> requests_;
};

// A loopback port on which nothing listens (connections are refused).
int ClosedLoopbackPort();
