#pragma once

namespace yundrive {

/// The HTTP statuses the drive answers with, by meaning.
struct HttpStatus {
    static constexpr int kOk = 200;
    /// The storage protocol's answer for a path that does not exist.
    static constexpr int kPathMissing = 300;
    static constexpr int kBadRequest = 400;
    static constexpr int kUnauthorized = 401;
    /// Also: not enough capacity, or a download address that is not valid.
    static constexpr int kForbidden = 403;
    static constexpr int kNotFound = 404;
    static constexpr int kMethodNotAllowed = 405;
    static constexpr int kConflict = 409;
    static constexpr int kLengthRequired = 411;
    static constexpr int kTooManyRequests = 429;
    static constexpr int kHeaderTooLarge = 431;
    static constexpr int kServerError = 500;
    static constexpr int kInsufficientStorage = 507;
};

}  // namespace yundrive
