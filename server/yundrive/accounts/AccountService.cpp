/*
 * Serves the login and account-record routes. Login checks the throttle, decrypts the RSA password
 * header block by block, verifies the password against the stored hash or a decoy hash, and issues
 * a token. UserRecordOf resolves the bearer token through the Authenticator and returns the record
 * as JSON. Every collaborator is held by reference and must outlive the service, and Register must
 * be called before either handler is reachable.
 */
#include "AccountService.h"
#include "HttpStatus.h"

#include <json/json.h>

#include "Codec.h"
#include "JsonAnswer.h"
#include "SecureRandom.h"

namespace yundrive {

namespace {

constexpr char kUserNameHeader[] = "userName";
constexpr char kPasswordHeader[] = "password";

constexpr int64_t kMsPerSecond = 1000;

constexpr char kBadLoginText[] = "invalid user name or password";
constexpr char kBadTokenText[] = "invalid or expired token";
/// Bytes of the random decoy password.
constexpr size_t kDecoyPasswordBytes = 16;

}  // namespace

// The decoy hash is made once here, with the same hasher as real hashes, so verifying against it
// costs what verifying a stored hash costs.
AccountService::AccountService(UserStore& users, TokenStore& tokens, Authenticator& authenticator,
                               const KeyPair& key, const PasswordHasher& hasher, LoginThrottle& throttle)
    : users_(users),
      tokens_(tokens),
      authenticator_(authenticator),
      key_(key),
      hasher_(hasher),
      throttle_(throttle),
      decoyHash_(hasher.Hash(SecureRandom::Bytes(kDecoyPasswordBytes))) {}

void AccountService::Register(HttpRouter& router) {
    router.Add("GET", kLoginPath, [this](HttpRequest& request) { return Login(request); });
    router.Add("GET", kUserServicePath, [this](HttpRequest& request) { return UserRecordOf(request); });
}

AccountService::PasswordOutcome AccountService::DecryptPassword(const std::string& header,
                                                                std::string& password) const {
    // Malformed covers only faults found without the private key: bad Base64, an empty value, a
    // size that is not a whole number of blocks, or more than kMaxPasswordBlocks blocks (17 blocks
    // of 128 bytes is refused).
    const auto cipher = Codec::FromBase64(header);
    const size_t block = static_cast<size_t>(key_.BlockBytes());
    if (!cipher || cipher->empty() || cipher->size() % block != 0 ||
        cipher->size() / block > kMaxPasswordBlocks) {
        return PasswordOutcome::Malformed;
    }
    password.clear();
    bool intact = true;
    // Every block is decrypted even after a failure, so the work does not depend on which failed.
    for (size_t offset = 0; offset < cipher->size(); offset += block) {
        const auto piece = key_.DecryptBlock(cipher->substr(offset, block));
        if (piece) {
            password += *piece;
        } else {
            intact = false;
        }
    }
    // A failed block or invalid UTF-8 gives Undecryptable, which Login answers like a wrong
    // password rather than with a 400.
    if (!intact || !Codec::IsValidUtf8(password)) return PasswordOutcome::Undecryptable;
    return PasswordOutcome::Decrypted;
}

HttpResponse AccountService::Login(HttpRequest& request) {
    // Exactly one of each header is required; missing and repeated headers both get 400.
    if (request.HeaderCount(kUserNameHeader) != 1 || request.HeaderCount(kPasswordHeader) != 1) {
        return HttpResponse::Text(HttpStatus::kBadRequest, "the userName and password headers are required");
    }
    const std::string name = request.Header(kUserNameHeader);
    // Checked before any decryption or hashing, so that refused guesses cost almost nothing.
    const int64_t waitMs = throttle_.WaitMs(request.peer, name);
    if (waitMs > 0) {
        return HttpResponse::Text(HttpStatus::kTooManyRequests, "too many failed logins; try again later")
            .With("Retry-After", std::to_string((waitMs + kMsPerSecond - 1) / kMsPerSecond));
    }
    std::string password;
    const PasswordOutcome outcome = DecryptPassword(request.Header(kPasswordHeader), password);
    if (outcome == PasswordOutcome::Malformed) {
        return HttpResponse::Text(HttpStatus::kBadRequest,
                                  "the password header is not an encrypted password");
    }
    const auto user = users_.FindByName(name);
    bool accepted = false;
    // Both branches run one Verify, so an unknown name or an undecryptable password takes the same
    // hashing time as a wrong password.
    if (user && outcome == PasswordOutcome::Decrypted) {
        accepted = hasher_.Verify(password, user->passwordHash);
    } else {
        hasher_.Verify(password, decoyHash_);
    }
    if (!accepted) {
        // Failures for unknown names are counted too, both per address and per name.
        throttle_.Failed(request.peer, name);
        return HttpResponse::Text(HttpStatus::kUnauthorized, kBadLoginText);
    }
    throttle_.Succeeded(request.peer, name);
    // user is set here, because accepted can only be true in the branch that found the account.
    const std::string token = tokens_.Issue(user->id);
    request.user = user->username;
    return HttpResponse::Text(HttpStatus::kOk, token);
}

HttpResponse AccountService::UserRecordOf(HttpRequest& request) {
    const auto user = authenticator_.Authenticate(request);
    if (!user) {
        return HttpResponse::Text(HttpStatus::kUnauthorized, kBadTokenText)
            .With("WWW-Authenticate", "Bearer");
    }
    request.user = user->username;
    return HttpResponse::Json(HttpStatus::kOk, RecordJson(*user));
}

std::string AccountService::RecordJson(const UserRecord& user) {
    Json::Value record(Json::objectValue);
    record["accountId"] = std::to_string(user.id);
    record["realname"] = user.realname;
    record["username"] = user.username;
    // The record carries the password field for the client's sake; it never holds the password.
    record["password"] = "";
    record["totalCap"] = std::to_string(user.totalCap);
    record["usedCap"] = std::to_string(user.usedCap);
    return JsonAnswer::Write(record);
}

}  // namespace yundrive
