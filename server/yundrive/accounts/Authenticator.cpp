/*
 * Resolves a bearer token to its account in three steps: read the single Authorization header,
 * look the token up in TokenStore, then load the account by id from UserStore.
 */
#include "Authenticator.h"

#include <strings.h>

namespace yundrive {

namespace {

constexpr char kAuthorizationHeader[] = "Authorization";
constexpr char kBearerScheme[] = "Bearer";
constexpr size_t kBearerSchemeLength = sizeof(kBearerScheme) - 1;

}  // namespace

Authenticator::Authenticator(UserStore& users, TokenStore& tokens) : users_(users), tokens_(tokens) {}

std::string Authenticator::BearerToken(const std::string& headerValue) {
    // The value must be longer than the scheme, so "Bearer" alone fails, and the seventh character
    // must be a blank, so "Bearerabc" fails.
    if (headerValue.size() <= kBearerSchemeLength ||
        strncasecmp(headerValue.c_str(), kBearerScheme, kBearerSchemeLength) != 0 ||
        headerValue[kBearerSchemeLength] != ' ') {
        return {};
    }
    const size_t start = headerValue.find_first_not_of(' ', kBearerSchemeLength);
    if (start == std::string::npos) return {};
    const std::string token = headerValue.substr(start);
    // A blank inside or after the token rejects the whole value: "Bearer abc def" and "Bearer abc
    // " both give an empty result.
    return token.find(' ') == std::string::npos ? token : std::string();
}

std::optional<UserRecord> Authenticator::Authenticate(const HttpRequest& request) {
    if (request.HeaderCount(kAuthorizationHeader) != 1) return std::nullopt;
    const std::string token = BearerToken(request.Header(kAuthorizationHeader));
    if (token.empty()) return std::nullopt;
    const auto userId = tokens_.Check(token);
    if (!userId) return std::nullopt;
    return users_.FindById(*userId);
}

}  // namespace yundrive
