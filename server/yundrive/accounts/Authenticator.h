#pragma once

#include <optional>
#include <string>

#include "TokenStore.h"
#include "UserRecord.h"
#include "UserStore.h"

#include "HttpRequest.h"

namespace yundrive {

/// Finds the account behind a request's "Authorization: Bearer <token>" header. Shared by every
/// service that answers logged-in users. Thread-safe.
class Authenticator {
public:
    Authenticator(UserStore& users, TokenStore& tokens);

    /// The account of a valid bearer token. No value when the header is missing, repeated or
    /// malformed, or the token is unknown or expired, or its account is gone.
    std::optional<UserRecord> Authenticate(const HttpRequest& request);

    /// The token text of an "Authorization" header value ("Bearer <token>", scheme in any letter
    /// case, one or more blanks); empty when the value has another form.
    static std::string BearerToken(const std::string& headerValue);

private:
    UserStore& users_;
    TokenStore& tokens_;
};

}  // namespace yundrive
