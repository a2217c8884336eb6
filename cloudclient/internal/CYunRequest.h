#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "internal/CYunBuffer.h"

namespace curlpp {
class Easy;
}

namespace vornelyun {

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
    // The response body; absent when the answer carried none.
    CYunBuffer body;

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
//  4. Time limits: an exchange given a total limit (SetTotalTimeout) keeps only that; any other
//     exchange gets the settings' connect timeout and low-speed limit (aborted when under
//     1 byte/s for low_speed_time seconds). An exchange ended by them is a transport failure.
//  5. TLS peers are verified (libcurl's default); the settings may name a CA bundle. Redirects
//     are not followed.
//  6. After every perform the libcurl result feeds the process's network-break detector.
//  7. A header value holding CR, LF or NUL is refused: Perform then makes no exchange and
//     reports a refused transport failure (CURLE_BAD_FUNCTION_ARGUMENT), so text from outside
//     can never add or cut header lines.
class CYunRequest {
public:
    explicit CYunRequest(const std::wstring& url);

    // Appends the header line "name: value".
    void AddHeader(const std::wstring& name, const std::wstring& value);
    // Requests GET explicitly (CURLOPT_HTTPGET). Without it libcurl's default method applies.
    void UseGet();
    // Sends `method` (for example "PUT" or "DELETE") without a request body (CURLOPT_CUSTOMREQUEST).
    void UseCustomMethod(const std::string& method);
    // Total time limit of the exchange in seconds (CURLOPT_TIMEOUT); 0 means none of its own.
    void SetTotalTimeout(long seconds);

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
    std::string url_;
    std::vector<std::string> headerLines_;
    bool refuseHeaders_ = false;
    bool explicitGet_ = false;
    std::string customMethod_;
    long totalTimeoutSeconds_ = 0;
};

}  // namespace vornelyun
