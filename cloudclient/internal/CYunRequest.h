#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "internal/CYunBuffer.h"

namespace curlpp {
class Easy;
}

namespace vornelyun {

class CYunSettings;

// Outcome of one exchange. A transport failure (the exchange failed inside the HTTP client, or
// was refused before it started) is a value here, never an exception.
struct CYunExchange {
    // The exchange never started: a header value carried a line break, or the HTTP library was
    // not initialised. curlCode and errorText say why.
    bool refused = false;
    // libcurl's result of the perform; 0 when the exchange completed.
    int curlCode = 0;
    // libcurl's error-buffer text for curlCode (empty on success).
    std::string errorText;
    // HTTP status of the answer; 0 when no response came.
    long status = 0;
    // The response body; absent when the answer carried none. With a download sink it holds
    // only the body of an answer other than 200.
    CYunBuffer body;
    // The answer was larger than the settings' max_answer_size (a transport failure).
    bool answerTooLarge = false;
    // A progress function asked to stop (a transport failure, libcurl's "Callback aborted").
    bool abortedByProgress = false;

    bool TransportFailed() const { return refused || curlCode != 0; }
    // The body decoded from UTF-8 (empty for an absent body).
    std::wstring BodyText() const;
};

// One HTTP exchange of the cloud client: the only code that drives curlpp and libcurl.
//
// Notes:
//  1. URL and header lines are wide texts converted to the narrow code page (UTF-8). Header
//     lines are sent in the order they were added, as "name: value".
//  2. Every Perform uses a new handle; no connection, cookie or handle is kept.
//  3. With the process proxy enabled, the proxy address and credentials are both set on the
//     handle, even when empty.
//  4. Time limits: every exchange gets the settings' connect timeout and low-speed limit
//     (aborted when under 1 byte/s for low_speed_time seconds). Its total limit is its own
//     (SetTotalTimeout) when given, else none for a transfer (an exchange with an upload body or
//     a download sink) and the settings' total_timeout for every other exchange. An exchange
//     ended by them is a transport failure.
//  5. TLS peers are verified (libcurl's default); the settings may name a CA bundle. Redirects
//     are not followed.
//  6. After every perform the libcurl result feeds the process's network-break detector.
//  7. A header value holding CR, LF or NUL is refused: Perform then makes no exchange and
//     reports a refused transport failure (CURLE_BAD_FUNCTION_ARGUMENT), so text from outside
//     can never add or cut header lines.
//  8. An answer body kept in memory larger than the settings' max_answer_size ends the exchange
//     as a transport failure (answerTooLarge). A download sink's body is not bounded.
//  9. Bodies stream: an upload reads its source chunk by chunk, a download hands each received
//     chunk to its sink; neither is held whole in memory.
class CYunRequest {
public:
    // A request body source or response body sink in curlpp's form: (buffer, size, count) ->
    // bytes moved. A source returns 0 at the end of its data; a sink that moves fewer bytes
    // than given ends the exchange as a transport failure.
    using BodySource = std::function<std::size_t(char*, std::size_t, std::size_t)>;
    using BodySink = std::function<std::size_t(char*, std::size_t, std::size_t)>;

    // Progress of a running exchange: byte counts and the current speeds (bytes per second)
    // read from the handle.
    struct Progress {
        double downloadTotal = 0;
        double downloaded = 0;
        double uploadTotal = 0;
        double uploaded = 0;
        double downloadSpeed = 0;
        double uploadSpeed = 0;
    };
    // Called while the exchange runs; a result other than 0 stops it (abortedByProgress).
    using ProgressFunction = std::function<int(const Progress&)>;

    explicit CYunRequest(const std::wstring& url);

    // Appends the header line "name: value".
    void AddHeader(const std::wstring& name, const std::wstring& value);
    // Requests GET explicitly (CURLOPT_HTTPGET). Without it libcurl's default method applies.
    void UseGet();
    // Sends `method` (for example "PUT" or "DELETE") without a request body (CURLOPT_CUSTOMREQUEST).
    void UseCustomMethod(const std::string& method);
    // Total time limit of the exchange in seconds (CURLOPT_TIMEOUT); 0 means none of its own.
    void SetTotalTimeout(long seconds);
    // Sends a PUT in libcurl's upload mode whose body of `size` bytes is read from `source`.
    void SetUploadBody(BodySource source, std::int64_t size);
    // Hands the body of an answer with status 200 to `sink` instead of memory; the body of any
    // other answer stays in the exchange's (bounded) body.
    void SetDownloadSink(BodySink sink);
    // Reports progress to `progress` while the exchange runs.
    void SetProgressFunction(ProgressFunction progress);

    // Runs the exchange on the calling thread. Never throws.
    CYunExchange Perform();

    const std::string& Url() const { return url_; }
    const std::vector<std::string>& HeaderLines() const { return headerLines_; }

    // libcurl's global initialisation with all features, once per process; safe to call from
    // several threads at once.
    static void InitializeLibrary();
    // libcurl's global cleanup (no public path of the library calls it). The process stays
    // without the library afterwards: InitializeLibrary does not initialise it a second time.
    static void TerminateLibrary();
    static bool LibraryInitialized();

    // HTTP status of a caller's curlpp request after its perform; 0 when none can be read.
    static long ReadStatus(curlpp::Easy& request);
    // Attaches response-body and response-header sinks to a caller's curlpp request (null
    // restores libcurl's default for that sink).
    static void RedirectSinks(curlpp::Easy& request, std::ostream* bodySink, std::ostream* headerSink);

    // False for a header value holding CR, LF or NUL (it could add or cut header lines).
    static bool IsSafeHeaderValue(const std::wstring& value);

private:
    struct PerformState;

    // The steps of Perform, in order.
    bool RefuseEarly(CYunExchange& exchange) const;
    void SetTarget(curlpp::Easy& request, PerformState& state) const;
    void SetLimits(curlpp::Easy& request, const CYunSettings& settings) const;
    void SetUploadSource(curlpp::Easy& request, PerformState& state) const;
    void SetAnswerSinks(curlpp::Easy& request, PerformState& state) const;
    void SetProgress(curlpp::Easy& request, PerformState& state) const;
    void ExplainFailure(PerformState& state) const;

    std::string url_;
    std::vector<std::string> headerLines_;
    bool refuseHeaders_ = false;
    bool explicitGet_ = false;
    std::string customMethod_;
    long totalTimeoutSeconds_ = 0;
    BodySource uploadSource_;
    std::int64_t uploadSize_ = 0;
    BodySink downloadSink_;
    ProgressFunction progress_;
};

}  // namespace vornelyun
