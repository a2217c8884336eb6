#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace yundrive {

/// A Beast body type that sends a file's content in large pieces (Beast's own file body reads
/// 4 KiB at a time, which makes a download cost one system call per 4 KiB).
struct FileResponseBody {
    /// Bytes read from the file per piece sent.
    static constexpr size_t kPieceBytes = 512 * 1024;

    /// An open file and its length; owns the descriptor.
    class value_type {
    public:
        value_type() = default;
        ~value_type();
        value_type(value_type&& other) noexcept;
        value_type& operator=(value_type&& other) noexcept;
        value_type(const value_type&) = delete;
        value_type& operator=(const value_type&) = delete;

        /// Opens `path` for reading; false (and nothing open) when it cannot.
        bool Open(const std::string& path);

        int Descriptor() const { return fd_; }
        std::uint64_t Size() const { return size_; }

    private:
        int fd_ = -1;
        std::uint64_t size_ = 0;
    };

    static std::uint64_t size(const value_type& body) { return body.Size(); }

    class writer {
    public:
        using const_buffers_type = boost::asio::const_buffer;

        template <bool isRequest, class Fields>
        writer(boost::beast::http::header<isRequest, Fields>&, value_type& body)
            : body_(body), left_(body.Size()) {}

        void init(boost::beast::error_code& ec) { ec = {}; }

        /// The next piece and whether more follow; none at the end. A file that ends early (cut
        /// while it is sent) is an error, so the peer sees a short answer, never wrong bytes.
        boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec);

    private:
        value_type& body_;
        std::uint64_t left_;
        std::uint64_t offset_ = 0;
        std::vector<char> piece_;
    };
};

}  // namespace yundrive
