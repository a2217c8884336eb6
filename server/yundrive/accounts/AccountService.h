#pragma once

#include <optional>
#include <string>

#include "Authenticator.h"
#include "HttpRouter.h"
#include "KeyPair.h"
#include "LoginThrottle.h"
#include "PasswordHasher.h"
#include "TokenStore.h"
#include "UserStore.h"

namespace yundrive {

/// The account side of the drive: login (a token for a user name and an RSA-encrypted password)
/// and the account record of a token's user.
///
///   GET /openapi/accountService/getTokenByUser   headers userName, password
///       200 token as plain text; 401 wrong user or password (one answer for both);
///       400 header missing, repeated, not Base64 or not a whole number of cipher blocks;
///       429 (with Retry-After, seconds) while repeated failures for the address or the account
///       must wait (LoginThrottle)
///   GET /openapi/account/userService             header Authorization: Bearer <token>
///       200 JSON record (all values JSON texts, "password" always ""); 401 bad or expired token
///
/// A password block whose padding does not decrypt gets the same 401 as a wrong password, after
/// the same password-hash work: a distinct answer would tell an attacker which forged blocks
/// have valid PKCS #1 v1.5 padding, which is enough to decrypt a captured password header.
class AccountService {
public:
    static constexpr char kLoginPath[] = "/openapi/accountService/getTokenByUser";
    static constexpr char kUserServicePath[] = "/openapi/account/userService";
    /// Most cipher blocks accepted in one password header (covers the longest allowed password).
    static constexpr size_t kMaxPasswordBlocks = 16;

    AccountService(UserStore& users, TokenStore& tokens, Authenticator& authenticator, const KeyPair& key,
                   const PasswordHasher& hasher, LoginThrottle& throttle);

    /// Adds the two routes to `router`.
    void Register(HttpRouter& router);

    /// Handler of the login route.
    HttpResponse Login(HttpRequest& request);

    /// Handler of the account-record route.
    HttpResponse UserRecordOf(HttpRequest& request);

    /// The JSON body of the account-record answer for `user`.
    static std::string RecordJson(const UserRecord& user);

private:
    enum class PasswordOutcome { Decrypted, Malformed, Undecryptable };
    PasswordOutcome DecryptPassword(const std::string& header, std::string& password) const;

    UserStore& users_;
    TokenStore& tokens_;
    Authenticator& authenticator_;
    const KeyPair& key_;
    const PasswordHasher& hasher_;
    LoginThrottle& throttle_;
    /// Hash of a random password: verified against when there is no account to verify, so that a
    /// wrong user name costs the same time as a wrong password.
    std::string decoyHash_;
};

}  // namespace yundrive
