#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Runs the drive server program built with this tree, for end-to-end tests. Every wait is
// bounded; a server still running when its object goes away is stopped (SIGTERM, then SIGKILL).
class YundriveProcess {
public:
    struct Result {
        int exitCode = -1;
        std::string output;  // standard output
    };

    // Runs `program` with `arguments` to completion, `input` on its standard input; standard
    // error goes to `errorLog` (appended). Kills it after `timeoutSeconds`.
    static Result Run(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input, const std::string& errorLog, int timeoutSeconds);

    // Starts `program serve DIR --listen 127.0.0.1:0 extra...` and waits for its
    // "listening on 127.0.0.1:<port>" line. Its request log (standard error) goes to `errorLog`.
    // Throws when the server does not come up in time.
    YundriveProcess(const std::string& program, const std::string& dataDirectory,
                    const std::vector<std::string>& extraArguments, const std::string& errorLog);
    ~YundriveProcess();
    YundriveProcess(const YundriveProcess&) = delete;
    YundriveProcess& operator=(const YundriveProcess&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::wstring BaseUrl() const;
    // Stops the server: SIGTERM, up to a few seconds to exit, then SIGKILL.
    void Stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int outputFd_ = -1;
};
