#include "HttpSession.h"
#include "HttpStatus.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <exception>
#include <limits>

#include "FileResponseBody.h"
#include "JsonAnswer.h"

namespace yundrive {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

namespace {

constexpr char kForwardedFor[] = "X-Forwarded-For";
/// Longest text of an IPv6 address.
constexpr size_t kMaxAddressChars = 45;
/// Bytes of a request body read per step into a sink: large, so that an upload costs few system
/// calls and sink writes (reading what the socket holds, up to this, per step).
constexpr size_t kBodyChunkBytes = 1024 * 1024;
constexpr std::uint64_t kNoBodyLimit = std::numeric_limits<std::uint64_t>::max();
/// Room in the read buffer beyond the header limit, for the start of a body read with the head.
constexpr size_t kReadBufferSlack = 8 * 1024;
/// After an answer that ends the connection, how long and how much of the peer's remaining
/// request is read and dropped before closing.
constexpr std::chrono::seconds kLingerTime{2};
constexpr size_t kLingerBytes = 4 * 1024 * 1024;
constexpr size_t kLingerChunkBytes = 16 * 1024;

/// True for a byte that may not appear in a header line (control characters but tab, DEL).
bool IsForbiddenHeaderByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

bool HasForbiddenByte(beast::string_view text) {
    for (char c : text) {
        if (IsForbiddenHeaderByte(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

/// The last address of an X-Forwarded-For value (the one the nearest proxy added), when it looks
/// like an IPv4 or IPv6 address; empty otherwise.
std::string ForwardedPeer(const std::string& value) {
    const size_t comma = value.rfind(',');
    std::string last = value.substr(comma == std::string::npos ? 0 : comma + 1);
    const size_t start = last.find_first_not_of(" \t");
    const size_t end = last.find_last_not_of(" \t");
    if (start == std::string::npos) return {};
    last = last.substr(start, end - start + 1);
    if (last.size() > kMaxAddressChars ||
        last.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) {
        return {};
    }
    return last;
}

RouteAnswer DispatchSafely(const HttpRouter& router, HttpRequest& request) {
    try {
        return router.Dispatch(request);
    } catch (const std::exception&) {
        return {HttpResponse::Text(HttpStatus::kServerError, "internal server error"), nullptr};
    }
}

HttpResponse FinishSafely(RequestBodySink& sink) {
    try {
        return sink.Finish();
    } catch (const std::exception&) {
        return HttpResponse::Text(HttpStatus::kServerError, "internal server error");
    }
}

}  // namespace

template <class Body>
struct HttpSession::Outgoing {
    http::response<Body> message;
    std::optional<http::response_serializer<Body>> serializer;
};

HttpSession::HttpSession(net::ip::tcp::socket&& socket, std::shared_ptr<Context> context,
                         std::string sharePeer)
    : context_(std::move(context)),
      stream_(std::move(socket)),
      buffer_(context_->limits.headerBytes + kReadBufferSlack),
      sharePeer_(std::move(sharePeer)) {
    ++context_->connections;
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = endpoint.address().to_string();
}

HttpSession::~HttpSession() {
    if (!sharePeer_.empty()) context_->share.Give(sharePeer_);
    --context_->connections;
}

void HttpSession::Start() { ReadHeader(); }

void HttpSession::ReadHeader() {
    head_.emplace();
    head_->header_limit(static_cast<std::uint32_t>(context_->limits.headerBytes));
    // The parser's own body limit would refuse a large declared length with the head already;
    // a body is only ever read into a sink, whose route decides how large it may be. (The
    // largest number, not boost::none: Beast 1.74 compares a length against an empty limit as
    // larger and refuses every body.)
    head_->body_limit(kNoBodyLimit);
    body_.reset();
    sink_.reset();
    request_ = HttpRequest();
    request_.peer = peer_;
    // One deadline for the whole head: a peer that sends it a byte at a time is closed when it
    // runs out, however often it sends.
    stream_.expires_after(context_->limits.headerTime);
    http::async_read_header(
        stream_, buffer_, *head_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
}

void HttpSession::OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        Send(JsonAnswer::Failure(HttpStatus::kHeaderTooLarge, "request header block too large"), true);
        return;
    }
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset) {
        Close();
        return;
    }
    if (ec || !TakeHead()) {
        Send(JsonAnswer::Failure(HttpStatus::kBadRequest, "malformed request"), true);
        return;
    }
    keepAlive_ = head_->keep_alive();
    auto self = shared_from_this();
    net::post(context_->workers, [self] {
        auto answer = std::make_shared<RouteAnswer>(DispatchSafely(self->context_->router, self->request_));
        net::post(self->stream_.get_executor(), [self, answer] { self->OnRouted(std::move(*answer)); });
    });
}

bool HttpSession::TakeHead() {
    const auto& message = head_->get();
    request_.method = std::string(message.method_string());
    request_.target = std::string(message.target());
    if (request_.target.empty() || request_.target.front() != '/' || HasForbiddenByte(message.target()))
        return false;
    request_.path = request_.target.substr(0, request_.target.find('?'));
    for (const auto& field : message) {
        if (HasForbiddenByte(field.name_string()) || HasForbiddenByte(field.value())) return false;
        request_.headers.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    if (context_->limits.trustForwardedFor && request_.HeaderCount(kForwardedFor) == 1) {
        const std::string forwarded = ForwardedPeer(request_.Header(kForwardedFor));
        if (!forwarded.empty()) request_.peer = forwarded;
    }
    const auto length = head_->content_length();
    if (length) request_.contentLength = *length;
    request_.hasBody = head_->chunked() || (length && *length > 0);
    return true;
}

void HttpSession::OnRouted(RouteAnswer answer) {
    if (!answer.sink) {
        // A body that nobody reads cannot stay in the stream before the next request.
        Send(std::move(answer.response), !keepAlive_ || request_.hasBody);
        return;
    }
    sink_ = std::move(answer.sink);
    directBody_ = !head_->chunked() && request_.contentLength.has_value();
    bodyLeft_ = request_.contentLength.value_or(0);
    if (!directBody_) {
        body_.emplace(std::move(*head_));
        head_.reset();
        body_->body_limit(kNoBodyLimit);
    }
    lentBlockBytes_ = directBody_ ? sink_->LentBlockBytes() : 0;
    lentBlock_ = nullptr;
    // Fresh memory costs a page fault per page: a short body gets no more than it needs.
    if (lentBlockBytes_ == 0)
        chunk_.resize(directBody_ ? static_cast<size_t>(std::min<std::uint64_t>(kBodyChunkBytes, bodyLeft_))
                                  : kBodyChunkBytes);
    if (!request_.hasBody) {
        FinishBody();
    } else if (beast::iequals(request_.Header("Expect"), "100-continue")) {
        SendContinue();
    } else {
        ReadBody();
    }
}

void HttpSession::SendContinue() {
    auto message = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    stream_.expires_after(context_->limits.idleTime);
    http::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code ec, size_t) {
        if (ec) {
            self->Close();
            return;
        }
        self->ReadBody();
    });
}

void HttpSession::ReadBody() {
    if (directBody_) {
        ReadBodyDirect();
        return;
    }
    auto& body = body_->get().body();
    body.data = chunk_.data();
    body.size = chunk_.size();
    stream_.expires_after(context_->limits.idleTime);
    http::async_read_some(stream_, buffer_, *body_,
                          [self = shared_from_this()](beast::error_code ec, size_t) { self->OnBody(ec); });
}

void HttpSession::ReadBodyDirect() {
    if (lentBlockBytes_ > 0) {
        ReadIntoLentBlock();
        return;
    }
    // The start of the body may have come with the head.
    if (buffer_.size() > 0 && bodyLeft_ > 0) {
        const size_t taken = static_cast<size_t>(std::min<std::uint64_t>(buffer_.size(), bodyLeft_));
        if (!Deliver(static_cast<const char*>(buffer_.data().data()), taken)) return;
        buffer_.consume(taken);
    }
    if (bodyLeft_ == 0) {
        FinishBody();
        return;
    }
    // Never past the body: what follows it is the next request's.
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(chunk_.size(), bodyLeft_));
    stream_.expires_after(context_->limits.idleTime);
    stream_.async_read_some(net::buffer(chunk_.data(), want),
                            [self = shared_from_this()](beast::error_code ec, size_t received) {
                                self->OnBodyDirect(ec, received);
                            });
}

void HttpSession::OnBodyDirect(beast::error_code ec, size_t received) {
    if (ec) {
        // The body did not arrive whole: the sink is dropped, which discards what it received.
        sink_.reset();
        Close();
        return;
    }
    if (!Deliver(chunk_.data(), received)) return;
    if (bodyLeft_ == 0) {
        FinishBody();
        return;
    }
    ReadBodyDirect();
}

void HttpSession::ReadIntoLentBlock() {
    if (!lentBlock_) {
        // Without a free block the session waits: the sink calls back once one is, and the
        // reading goes on from here on the connection's own executor.
        // (The callback may run at once on another thread: nothing of the session is touched
        // here after a refusal. It gives up its hold on the session before it returns, so the
        // session never ends on a thread of the sink's.)
        char* block = sink_->NextBlock([self = shared_from_this()]() mutable {
            auto session = std::move(self);
            const auto executor = session->stream_.get_executor();
            net::post(executor, [session = std::move(session)] { session->ReadIntoLentBlock(); });
        });
        if (!block) return;
        lentBlock_ = block;
        lentFilled_ = 0;
        // The start of the body may have come with the head.
        const size_t taken =
            static_cast<size_t>(std::min<std::uint64_t>({buffer_.size(), bodyLeft_, lentBlockBytes_}));
        if (taken > 0) {
            const char* start = static_cast<const char*>(buffer_.data().data());
            std::copy(start, start + taken, lentBlock_);
            buffer_.consume(taken);
            lentFilled_ = taken;
            bodyLeft_ -= taken;
        }
    }
    if (lentFilled_ == lentBlockBytes_ || bodyLeft_ == 0) {
        if (!HandOnLentBlock()) return;
        if (bodyLeft_ == 0) {
            FinishBody();
            return;
        }
        ReadIntoLentBlock();
        return;
    }
    // Never past the body: what follows it is the next request's.
    const size_t want =
        static_cast<size_t>(std::min<std::uint64_t>(lentBlockBytes_ - lentFilled_, bodyLeft_));
    stream_.expires_after(context_->limits.idleTime);
    stream_.async_read_some(net::buffer(lentBlock_ + lentFilled_, want),
                            [self = shared_from_this()](beast::error_code ec, size_t received) {
                                self->OnLentBlockRead(ec, received);
                            });
}

void HttpSession::OnLentBlockRead(beast::error_code ec, size_t received) {
    if (ec) {
        // The body did not arrive whole: the sink is dropped, which discards what it received.
        lentBlock_ = nullptr;
        sink_.reset();
        Close();
        return;
    }
    lentFilled_ += received;
    bodyLeft_ -= received;
    ReadIntoLentBlock();
}

bool HttpSession::HandOnLentBlock() {
    lentBlock_ = nullptr;
    auto refusal = sink_->BlockFilled(lentFilled_);
    if (!refusal) return true;
    sink_.reset();
    Send(std::move(*refusal), true);
    return false;
}

bool HttpSession::Deliver(const char* data, size_t size) {
    bodyLeft_ -= size;
    auto refusal = sink_->Write(data, size);
    if (!refusal) return true;
    sink_.reset();
    Send(std::move(*refusal), true);
    return false;
}

void HttpSession::OnBody(beast::error_code ec) {
    if (ec == http::error::need_buffer) ec = {};
    if (ec) {
        // The body did not arrive whole: the sink is dropped, which discards what it received.
        sink_.reset();
        Close();
        return;
    }
    const size_t received = chunk_.size() - body_->get().body().size;
    if (received > 0) {
        auto refusal = sink_->Write(chunk_.data(), received);
        if (refusal) {
            sink_.reset();
            Send(std::move(*refusal), true);
            return;
        }
    }
    if (!body_->is_done()) {
        ReadBody();
        return;
    }
    FinishBody();
}

void HttpSession::FinishBody() {
    chunk_.clear();
    chunk_.shrink_to_fit();
    auto self = shared_from_this();
    net::post(context_->workers, [self] {
        auto response = std::make_shared<HttpResponse>(FinishSafely(*self->sink_));
        net::post(self->stream_.get_executor(), [self, response] {
            self->sink_.reset();
            self->Send(std::move(*response), !self->keepAlive_);
        });
    });
}

void HttpSession::Send(HttpResponse response, bool close) {
    closeAfterAnswer_ = close;
    answeredStatus_ = response.status;
    const auto fill = [&](auto& message) {
        message.version(11);
        message.result(static_cast<unsigned>(response.status));
        for (const auto& header : response.headers) message.insert(header.name, header.value);
        message.keep_alive(!close);
    };
    if (!response.bodyFile.empty()) {
        auto outgoing = std::make_shared<Outgoing<FileResponseBody>>();
        if (outgoing->message.body().Open(response.bodyFile)) {
            fill(outgoing->message);
            outgoing->message.prepare_payload();
            outgoing->serializer.emplace(outgoing->message);
            Log();
            WriteSome(outgoing);
            return;
        }
        response = HttpResponse::Text(HttpStatus::kServerError, "the file cannot be read");
        answeredStatus_ = response.status;
    }
    Log();
    auto outgoing = std::make_shared<Outgoing<http::string_body>>();
    fill(outgoing->message);
    outgoing->message.body() = std::move(response.body);
    outgoing->message.prepare_payload();
    outgoing->serializer.emplace(outgoing->message);
    WriteSome(outgoing);
}

void HttpSession::Log() {
    // Written before the answer leaves, so that whoever has the answer finds its line too.
    context_->log.Write(request_, answeredStatus_);
}

template <class Body>
void HttpSession::WriteSome(std::shared_ptr<Outgoing<Body>> outgoing) {
    // The limit is on each step, not the whole answer: a large download to a slow but steady
    // peer may take as long as it needs.
    stream_.expires_after(context_->limits.idleTime);
    http::async_write_some(stream_, *outgoing->serializer,
                           [self = shared_from_this(), outgoing](beast::error_code ec, size_t) {
                               if (ec) {
                                   self->Close();
                                   return;
                               }
                               if (!outgoing->serializer->is_done()) {
                                   self->WriteSome(outgoing);
                                   return;
                               }
                               self->AfterAnswer();
                           });
}

void HttpSession::AfterAnswer() {
    if (closeAfterAnswer_) {
        beast::error_code ec;
        stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
        chunk_.assign(kLingerChunkBytes, 0);
        lingerLeft_ = kLingerBytes;
        stream_.expires_after(kLingerTime);
        Linger();
        return;
    }
    ReadHeader();
}

void HttpSession::Linger() {
    // Closing with unread bytes in the socket would reset the connection and could destroy the
    // answer before the peer reads it: take (and drop) what the peer still sends, for a while.
    stream_.async_read_some(net::buffer(chunk_),
                            [self = shared_from_this()](beast::error_code ec, size_t got) {
                                if (ec || got >= self->lingerLeft_) {
                                    self->Close();
                                    return;
                                }
                                self->lingerLeft_ -= got;
                                self->Linger();
                            });
}

void HttpSession::Close() {
    beast::error_code ec;
    stream_.socket().close(ec);
}

}  // namespace yundrive
