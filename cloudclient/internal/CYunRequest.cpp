#include "internal/CYunRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <curlpp/Easy.hpp>
#include <curlpp/Exception.hpp>
#include <curlpp/Infos.hpp>
#include <curlpp/Options.hpp>
#include <curlpp/cURLpp.hpp>
#include <list>
#include <mutex>
#include <new>
#include <ostream>

#include "internal/CYunNetworkState.h"
#include "internal/CYunSettings.h"
#include "platform/TextCodec.h"

namespace vornelyun {
namespace {

// Schemes an exchange may use, for the server and after no redirect (redirects are not followed).
constexpr const char* kAllowedProtocols = "http,https";

// libcurl's global state. Login contexts may be created on several threads at once; the first
// one initialises the library and the others wait for it (a failed initialisation is tried
// again by the next context).
struct LibraryLifetime {
    std::once_flag initialization;
    std::atomic<bool> ready{false};
};

LibraryLifetime& Library() {
    static LibraryLifetime lifetime;
    return lifetime;
}

// Fills in libcurl's generic text when the error buffer stayed empty.
std::string ErrorTextFor(int curlCode, const char* bufferText) {
    if (bufferText && *bufferText) return bufferText;
    return curl_easy_strerror(static_cast<CURLcode>(curlCode));
}

}  // namespace

std::wstring CYunExchange::BodyText() const { return platform::Utf8ToWide(body.Bytes()); }

CYunRequest::CYunRequest(const std::wstring& url) : url_(platform::WideToAnsi(url)) {}

void CYunRequest::AddHeader(const std::wstring& name, const std::wstring& value) {
    if (!IsSafeHeaderValue(name) || !IsSafeHeaderValue(value)) refuseHeaders_ = true;
    headerLines_.push_back(platform::WideToAnsi(name + L": " + value));
}

void CYunRequest::UseGet() { explicitGet_ = true; }

void CYunRequest::UseCustomMethod(const std::string& method) { customMethod_ = method; }

void CYunRequest::SetTotalTimeout(long seconds) { totalTimeoutSeconds_ = seconds > 0 ? seconds : 0; }

bool CYunRequest::IsSafeHeaderValue(const std::wstring& value) {
    return value.find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos;
}

CYunExchange CYunRequest::Perform() {
    CYunExchange exchange;
    if (refuseHeaders_) {
        exchange.refused = true;
        exchange.curlCode = CURLE_BAD_FUNCTION_ARGUMENT;
        exchange.errorText = "header value contains a line break";
        return exchange;
    }
    if (!LibraryInitialized()) {
        exchange.refused = true;
        exchange.curlCode = CURLE_FAILED_INIT;
        exchange.errorText = "HTTP library not initialised";
        return exchange;
    }

    const CYunSettings settings = CYunSettings::Current();
    const CYunNetworkState& network = CYunNetworkState::Instance();
    CYunBuffer headerCapture;  // received header lines; not used further
    bool performed = false;
    try {
        curlpp::Easy request;
        request.setOpt(curlpp::options::Url(url_));
        request.setOpt(curlpp::options::NoSignal(true));
        request.setOpt(curlpp::options::FollowLocation(false));
        // The drive speaks HTTP only: a server setting with another scheme (file://, ftp://, ...)
        // would "complete" with status 0 and read as success, so it fails as a transport error.
        curl_easy_setopt(request.getHandle(), CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
        if (!headerLines_.empty())
            request.setOpt(curlpp::options::HttpHeader(
                std::list<std::string>(headerLines_.begin(), headerLines_.end())));
        if (network.ProxyEnabled()) {
            request.setOpt(curlpp::options::Proxy(platform::WideToAnsi(network.ProxyAddress())));
            request.setOpt(curlpp::options::ProxyUserPwd(platform::WideToAnsi(network.ProxyCredentials())));
        }
        if (explicitGet_) request.setOpt(curlpp::options::HttpGet(true));
        if (!customMethod_.empty()) request.setOpt(curlpp::options::CustomRequest(customMethod_));
        if (totalTimeoutSeconds_ > 0) {
            request.setOpt(curlpp::options::Timeout(totalTimeoutSeconds_));
        } else {
            request.setOpt(curlpp::options::ConnectTimeout(settings.connectTimeoutSeconds));
            request.setOpt(curlpp::options::LowSpeedLimit(CYunSettings::kLowSpeedLimitBytesPerSecond));
            request.setOpt(curlpp::options::LowSpeedTime(settings.lowSpeedTimeSeconds));
        }
        if (!settings.caBundle.empty()) request.setOpt(curlpp::options::CaInfo(settings.caBundle));

        // Sinks never throw: running out of memory ends the exchange as a write error.
        request.setOpt(
            curlpp::options::WriteFunction([&exchange](char* data, size_t size, size_t count) -> size_t {
                try {
                    exchange.body.Append(data, size * count);
                    return size * count;
                } catch (const std::bad_alloc&) {
                    return 0;
                }
            }));
        request.setOpt(curlpp::options::HeaderFunction(
            [&headerCapture](char* data, size_t size, size_t count) -> size_t {
                try {
                    headerCapture.Append(data, size * count);
                    return size * count;
                } catch (const std::bad_alloc&) {
                    return 0;
                }
            }));

        performed = true;
        request.perform();
        exchange.status = ReadStatus(request);
    } catch (const curlpp::LibcurlRuntimeError& e) {
        exchange.curlCode = e.whatCode();
        exchange.errorText = ErrorTextFor(exchange.curlCode, e.what());
    } catch (const curlpp::LibcurlLogicError& e) {
        exchange.curlCode = e.whatCode();
        exchange.errorText = ErrorTextFor(exchange.curlCode, e.what());
    } catch (const std::exception& e) {
        exchange.curlCode = CURLE_FAILED_INIT;
        exchange.errorText = ErrorTextFor(exchange.curlCode, e.what());
    }
    if (exchange.curlCode != CURLE_OK) exchange.status = 0;
    if (performed) CYunNetworkState::Instance().RecordPerformResult(exchange.curlCode);
    return exchange;
}

void CYunRequest::InitializeLibrary() {
    LibraryLifetime& library = Library();
    try {
        // An exception leaves the flag unset, so a later call tries again.
        std::call_once(library.initialization, [&library] {
            curlpp::initialize(CURL_GLOBAL_ALL);
            library.ready.store(true);
        });
    } catch (const std::exception&) {
        // Left uninitialised: every exchange then fails as a transport failure.
    }
}

void CYunRequest::TerminateLibrary() {
    if (!Library().ready.exchange(false)) return;
    try {
        curlpp::terminate();
    } catch (const std::exception&) {
    }
}

bool CYunRequest::LibraryInitialized() { return Library().ready.load(); }

long CYunRequest::ReadStatus(curlpp::Easy& request) {
    try {
        return curlpp::infos::ResponseCode::get(request);
    } catch (const std::exception&) {
        return 0;
    }
}

void CYunRequest::RedirectSinks(curlpp::Easy& request, std::ostream* bodySink, std::ostream* headerSink) {
    CURL* handle = request.getHandle();
    try {
        if (bodySink) {
            request.setOpt(curlpp::options::WriteStream(bodySink));
        } else {
            // libcurl's own default: fwrite to standard output. A null write target would make
            // that fwrite crash on the next perform.
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, static_cast<curl_write_callback>(nullptr));
            curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(stdout));
        }
        if (headerSink) {
            request.setOpt(
                curlpp::options::HeaderFunction([headerSink](char* data, size_t size, size_t count) {
                    headerSink->write(data, static_cast<std::streamsize>(size * count));
                    return headerSink->good() ? size * count : 0;
                }));
        } else {
            curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, static_cast<curl_write_callback>(nullptr));
            curl_easy_setopt(handle, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
        }
    } catch (const std::exception&) {
        // curlpp refused an option; the handle keeps what it had.
    }
}

}  // namespace vornelyun
