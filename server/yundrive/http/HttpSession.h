#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "ConnectionShare.h"
#include "HttpLimits.h"
#include "HttpRouter.h"
#include "RequestLog.h"

namespace yundrive {

/// One accepted connection of HttpServer: reads request heads within the limits, hands them to
/// the router on the worker pool, streams request bodies into sinks and answers, for as many
/// requests as the connection keeps alive. Lives as long as an operation of it is pending.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    /// What all sessions of a server share.
    struct Context {
        Context(const HttpRouter& router, RequestLog& log, const HttpLimits& limits,
                boost::asio::thread_pool& workers)
            : router(router), log(log), limits(limits), workers(workers), share(limits.PeerShare()) {}
        const HttpRouter& router;
        RequestLog& log;
        HttpLimits limits;
        boost::asio::thread_pool& workers;
        std::atomic<size_t> connections{0};
        ConnectionShare share;
    };

    /// `sharePeer` is the peer whose ConnectionShare counts this connection (given back when the
    /// session ends); empty when none does.
    HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<Context> context,
                std::string sharePeer = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    /// Starts reading the first request.
    void Start();

private:
    template <class Body>
    struct Outgoing;

    void ReadHeader();
    void OnHeader(boost::beast::error_code ec);
    bool TakeHead();
    void OnRouted(RouteAnswer answer);
    void SendContinue();
    void ReadBody();
    void ReadBodyDirect();
    void OnBodyDirect(boost::beast::error_code ec, size_t received);
    void ReadIntoLentBlock();
    void OnLentBlockRead(boost::beast::error_code ec, size_t received);
    bool HandOnLentBlock();
    bool Deliver(const char* data, size_t size);
    void OnBody(boost::beast::error_code ec);
    void FinishBody();
    void Send(HttpResponse response, bool close);
    template <class Body>
    void WriteSome(std::shared_ptr<Outgoing<Body>> outgoing);
    void Log();
    void AfterAnswer();
    void Linger();
    void Close();

    std::shared_ptr<Context> context_;
    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::string peer_;
    std::string sharePeer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> head_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::buffer_body>> body_;
    HttpRequest request_;
    std::unique_ptr<RequestBodySink> sink_;
    std::vector<char> chunk_;
    /// A body of known length is read straight from the socket into chunk_ (the parser would
    /// read it a few hundred bytes at a time and copy each piece); these are its bytes to come.
    bool directBody_ = false;
    std::uint64_t bodyLeft_ = 0;
    /// A direct body the sink lends blocks for is read into them instead of chunk_: the block in
    /// hand (none while the sink has no free one), its size and the bytes read into it.
    size_t lentBlockBytes_ = 0;
    char* lentBlock_ = nullptr;
    size_t lentFilled_ = 0;
    bool keepAlive_ = false;
    bool closeAfterAnswer_ = false;
    int answeredStatus_ = 0;
    size_t lingerLeft_ = 0;
};

}  // namespace yundrive
