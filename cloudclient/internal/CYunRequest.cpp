#include "internal/CYunRequest.h"

#include <curl/curl.h>

#include <algorithm>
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

// Buffer libcurl moves a download's body through (bytes). Larger than libcurl's 16 KiB default
// so a fast loopback transfer is not bound by the number of callbacks.
constexpr long kTransferBufferBytes = 512 * 1024;
// An upload's buffer is libcurl's largest: each read from the source and each send then moves
// up to 2 MiB, and the server receives the body in as few pieces as it likes.
constexpr long kUploadBufferBytes = 2 * 1024 * 1024;

// An empty "Expect:" line removes libcurl's own Expect header.
constexpr const char* kNoExpectHeader = "Expect:";

// Largest block of answer header lines accepted (bytes); a server sending more is not a drive.
constexpr std::uint64_t kMaxHeaderBlockBytes = 1024 * 1024;

// State the progress callback of libcurl reads.
struct ProgressContext {
    CURL* handle = nullptr;
    const CYunRequest::ProgressFunction* progress = nullptr;
    bool stopped = false;
};

double SpeedOf(CURL* handle, CURLINFO info) {
    curl_off_t speed = 0;
    return curl_easy_getinfo(handle, info, &speed) == CURLE_OK ? static_cast<double>(speed) : 0.0;
}

int OnProgress(void* data, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
               curl_off_t uploaded) {
    auto* context = static_cast<ProgressContext*>(data);
    CYunRequest::Progress p;
    p.downloadTotal = static_cast<double>(downloadTotal);
    p.downloaded = static_cast<double>(downloaded);
    p.uploadTotal = static_cast<double>(uploadTotal);
    p.uploaded = static_cast<double>(uploaded);
    p.downloadSpeed = SpeedOf(context->handle, CURLINFO_SPEED_DOWNLOAD_T);
    p.uploadSpeed = SpeedOf(context->handle, CURLINFO_SPEED_UPLOAD_T);
    int answer = 0;
    try {
        answer = (*context->progress)(p);
    } catch (...) {
        answer = 1;  // a progress function that fails cannot say the transfer should go on
    }
    if (answer != 0) context->stopped = true;
    return answer != 0 ? 1 : 0;
}

// Keeps a body chunk in memory unless the answer grows past `limit` bytes or memory runs out;
// returns the bytes taken (fewer than offered ends the exchange).
std::size_t KeepInMemory(CYunExchange& exchange, std::uint64_t limit, const char* data, std::size_t length) {
    if (exchange.body.Length() + static_cast<std::uint64_t>(length) > limit) {
        exchange.answerTooLarge = true;
        return 0;
    }
    try {
        exchange.body.Append(data, length);
        return length;
    } catch (const std::bad_alloc&) {
        return 0;
    }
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

void CYunRequest::SetUploadBody(BodySource source, std::int64_t size) {
    uploadSource_ = std::move(source);
    uploadSize_ = size;
}

void CYunRequest::SetDownloadSink(BodySink sink) { downloadSink_ = std::move(sink); }

void CYunRequest::SetProgressFunction(ProgressFunction progress) { progress_ = std::move(progress); }

bool CYunRequest::IsSafeHeaderValue(const std::wstring& value) {
    return value.find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos;
}

// What one Perform keeps while libcurl runs: the callbacks write here, the failure report reads.
struct CYunRequest::PerformState {
    CYunExchange exchange;
    CYunSettings settings;
    std::list<std::string> headerList;  // libcurl keeps pointers into it until the end
    std::uint64_t headerBytes = 0;
    ProgressContext progress;
    std::uint64_t sent = 0;  // upload bytes handed to libcurl
    bool sourceEndedEarly = false;
};

bool CYunRequest::RefuseEarly(CYunExchange& exchange) const {
    if (refuseHeaders_) {
        exchange.refused = true;
        exchange.curlCode = CURLE_BAD_FUNCTION_ARGUMENT;
        exchange.errorText = "header value contains a line break";
        return true;
    }
    if (!LibraryInitialized()) {
        exchange.refused = true;
        exchange.curlCode = CURLE_FAILED_INIT;
        exchange.errorText = "HTTP library not initialised";
        return true;
    }
    return false;
}

void CYunRequest::SetTarget(curlpp::Easy& request, PerformState& state) const {
    request.setOpt(curlpp::options::Url(url_));
    request.setOpt(curlpp::options::NoSignal(true));
    request.setOpt(curlpp::options::FollowLocation(false));
    // The drive speaks HTTP only: a server setting with another scheme (file://, ftp://, ...)
    // would "complete" with status 0 and read as success, so it fails as a transport error.
    curl_easy_setopt(request.getHandle(), CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    state.headerList.assign(headerLines_.begin(), headerLines_.end());
    // libcurl would ask for "100 Continue" before a large upload body and wait a second for
    // a server that does not answer it; the upload's capacity check already refuses early.
    if (uploadSource_) state.headerList.push_back(kNoExpectHeader);
    if (!state.headerList.empty()) request.setOpt(curlpp::options::HttpHeader(state.headerList));
    const CYunNetworkState& network = CYunNetworkState::Instance();
    if (network.ProxyEnabled()) {
        request.setOpt(curlpp::options::Proxy(platform::WideToAnsi(network.ProxyAddress())));
        request.setOpt(curlpp::options::ProxyUserPwd(platform::WideToAnsi(network.ProxyCredentials())));
    }
    if (explicitGet_) request.setOpt(curlpp::options::HttpGet(true));
    if (!customMethod_.empty()) request.setOpt(curlpp::options::CustomRequest(customMethod_));
    if (!state.settings.caBundle.empty()) request.setOpt(curlpp::options::CaInfo(state.settings.caBundle));
}

void CYunRequest::SetLimits(curlpp::Easy& request, const CYunSettings& settings) const {
    const bool transfer = static_cast<bool>(uploadSource_) || static_cast<bool>(downloadSink_);
    const long totalLimit = totalTimeoutSeconds_ > 0 ? totalTimeoutSeconds_
                            : transfer               ? 0
                                                     : settings.totalTimeoutSeconds;
    if (totalLimit > 0) request.setOpt(curlpp::options::Timeout(totalLimit));
    request.setOpt(curlpp::options::ConnectTimeout(settings.connectTimeoutSeconds));
    request.setOpt(curlpp::options::LowSpeedLimit(CYunSettings::kLowSpeedLimitBytesPerSecond));
    request.setOpt(curlpp::options::LowSpeedTime(settings.lowSpeedTimeSeconds));
}

void CYunRequest::SetUploadSource(curlpp::Easy& request, PerformState& state) const {
    if (!uploadSource_) return;
    CURL* handle = request.getHandle();
    request.setOpt(curlpp::options::Upload(true));
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadSize_));
    curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    // Exactly the declared bytes leave the source; a source that ends before them stops the
    // exchange instead of leaving the server waiting for the rest.
    const BodySource& source = uploadSource_;
    const std::uint64_t declared = static_cast<std::uint64_t>(uploadSize_ > 0 ? uploadSize_ : 0);
    request.setOpt(curlpp::options::ReadFunction(
        [&source, &state, declared](char* data, size_t size, size_t count) -> size_t {
            const std::uint64_t room = std::min<std::uint64_t>(declared - state.sent, size * count);
            if (room == 0) return 0;
            std::size_t n = 0;
            try {
                n = std::min<std::size_t>(source(data, 1, static_cast<std::size_t>(room)), room);
            } catch (...) {
                n = 0;
            }
            if (n == 0) {
                state.sourceEndedEarly = true;
                return CURL_READFUNC_ABORT;
            }
            state.sent += n;
            return n;
        }));
}

void CYunRequest::SetAnswerSinks(curlpp::Easy& request, PerformState& state) const {
    CURL* handle = request.getHandle();
    if (downloadSink_) curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kTransferBufferBytes);
    // Sinks never throw: running out of memory ends the exchange as a write error.
    const std::uint64_t answerLimit = state.settings.maxAnswerBytes;
    const BodySink& sink = downloadSink_;
    CYunExchange& exchange = state.exchange;
    request.setOpt(curlpp::options::WriteFunction(
        [&exchange, &sink, handle, answerLimit](char* data, size_t size, size_t count) -> size_t {
            const std::size_t length = size * count;
            if (sink) {
                long status = 0;
                curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
                if (status == 200) {
                    try {
                        return sink(data, size, count);
                    } catch (...) {
                        return 0;
                    }
                }
            }
            return KeepInMemory(exchange, answerLimit, data, length);
        }));
    // Header lines are counted, not kept: nothing reads them.
    std::uint64_t& headerBytes = state.headerBytes;
    request.setOpt(
        curlpp::options::HeaderFunction([&headerBytes](char*, size_t size, size_t count) -> size_t {
            headerBytes += size * count;
            return headerBytes > kMaxHeaderBlockBytes ? 0 : size * count;
        }));
}

void CYunRequest::SetProgress(curlpp::Easy& request, PerformState& state) const {
    if (!progress_) return;
    CURL* handle = request.getHandle();
    state.progress.handle = handle;
    state.progress.progress = &progress_;
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&state.progress));
    request.setOpt(curlpp::options::NoProgress(false));
}

void CYunRequest::ExplainFailure(PerformState& state) const {
    CYunExchange& exchange = state.exchange;
    if (exchange.curlCode == CURLE_OK) return;
    exchange.status = 0;
    if (exchange.answerTooLarge)
        exchange.errorText = "answer larger than " + std::to_string(state.settings.maxAnswerBytes) +
                             " bytes (max_answer_size)";
    exchange.abortedByProgress = state.progress.stopped;
    if (state.sourceEndedEarly)
        exchange.errorText = "upload source ended after " + std::to_string(state.sent) + " of " +
                             std::to_string(uploadSize_) + " bytes";
}

CYunExchange CYunRequest::Perform() {
    PerformState state;
    if (RefuseEarly(state.exchange)) return std::move(state.exchange);
    state.settings = CYunSettings::Current();
    bool performed = false;
    try {
        curlpp::Easy request;
        SetTarget(request, state);
        SetLimits(request, state.settings);
        SetUploadSource(request, state);
        SetAnswerSinks(request, state);
        SetProgress(request, state);
        performed = true;
        request.perform();
        state.exchange.status = ReadStatus(request);
    } catch (const curlpp::LibcurlRuntimeError& e) {
        state.exchange.curlCode = e.whatCode();
        state.exchange.errorText = ErrorTextFor(state.exchange.curlCode, e.what());
    } catch (const curlpp::LibcurlLogicError& e) {
        state.exchange.curlCode = e.whatCode();
        state.exchange.errorText = ErrorTextFor(state.exchange.curlCode, e.what());
    } catch (const std::exception& e) {
        state.exchange.curlCode = CURLE_FAILED_INIT;
        state.exchange.errorText = ErrorTextFor(state.exchange.curlCode, e.what());
    }
    ExplainFailure(state);
    if (performed) CYunNetworkState::Instance().RecordPerformResult(state.exchange.curlCode);
    return std::move(state.exchange);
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
