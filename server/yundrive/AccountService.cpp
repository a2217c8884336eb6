/*
 * Serves two GET routes: a login that takes a user name and an encrypted password in headers and
 * answers with a token, and a lookup that returns the signed-in user's record as JSON. The
 * password header is base64 of whole key blocks, decrypted with the key pair and then checked
 * against the stored hash. A decoy hash made at construction lets a login for an unknown name or
 * an undecryptable password still do one hash verification. Every answer goes through Answer, so
 * each one is marked no-store.
 */
#include "AccountService.h"

#include <httplib.h>
#include <json/json.h>

#include "Codec.h"
#include "SecureRandom.h"

namespace yundrive {

namespace {

constexpr char kUserNameHeader[] = "userName";
constexpr char kPasswordHeader[] = "password";
constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kJsonType[] = "application/json; charset=utf-8";

constexpr int kStatusOk = 200;
constexpr int kStatusBadRequest = 400;
constexpr int kStatusUnauthorized = 401;

constexpr char kBadLoginText[] = "invalid user name or password";
constexpr char kBadTokenText[] = "invalid or expired token";
/// Bytes of the random decoy password.
constexpr size_t kDecoyPasswordBytes = 16;

void Answer(httplib::Response& response, int status, const std::string& body, const char* type) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(body, type);
}

}  // namespace

AccountService::AccountService(UserStore& users, TokenStore& tokens, Authenticator& authenticator,
                               const KeyPair& key, const PasswordHasher& hasher, RequestLog& log)
    : users_(users),
      tokens_(tokens),
      authenticator_(authenticator),
      key_(key),
      hasher_(hasher),
      log_(log),
      decoyHash_(hasher.Hash(SecureRandom::Bytes(kDecoyPasswordBytes))) {}

void AccountService::Register(httplib::Server& server) {
    server.Get(kLoginPath, [this](const httplib::Request& request, httplib::Response& response) {
        Login(request, response);
    });
    server.Get(kUserServicePath, [this](const httplib::Request& request, httplib::Response& response) {
        UserRecordOf(request, response);
    });
}

AccountService::PasswordOutcome AccountService::DecryptPassword(const std::string& header,
                                                                std::string& password) const {
    const auto cipher = Codec::FromBase64(header);
    const size_t block = static_cast<size_t>(key_.BlockBytes());
    // Bad base64, an empty value, a length that is not a whole number of blocks, or more than
    // kMaxPasswordBlocks blocks is refused before any decryption.
    if (!cipher || cipher->empty() || cipher->size() % block != 0 ||
        cipher->size() / block > kMaxPasswordBlocks) {
        return PasswordOutcome::Malformed;
    }
    // On Undecryptable the output still holds whatever blocks did decrypt; Login then checks it
    // only against the decoy.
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
    // Plaintext that is not valid UTF-8 counts as undecryptable, not malformed, so it gets the
    // same 401 as a wrong password.
    if (!intact || !Codec::IsValidUtf8(password)) return PasswordOutcome::Undecryptable;
    return PasswordOutcome::Decrypted;
}

void AccountService::Login(const httplib::Request& request, httplib::Response& response) {
    // Exactly one value of each header is required; a missing or repeated one is a bad request.
    if (request.get_header_value_count(kUserNameHeader) != 1 ||
        request.get_header_value_count(kPasswordHeader) != 1) {
        Answer(response, kStatusBadRequest, "the userName and password headers are required", kTextType);
        return;
    }
    std::string password;
    const PasswordOutcome outcome = DecryptPassword(request.get_header_value(kPasswordHeader), password);
    // Only a value that cannot be a ciphertext answers 400; a failed decryption falls through to
    // the 401 below.
    if (outcome == PasswordOutcome::Malformed) {
        Answer(response, kStatusBadRequest, "the password header is not an encrypted password", kTextType);
        return;
    }
    const auto user = users_.FindByName(request.get_header_value(kUserNameHeader));
    bool accepted = false;
    // An unknown user or an undecryptable password is verified against the decoy instead and the
    // result dropped, so accepted stays false.
    if (user && outcome == PasswordOutcome::Decrypted) {
        accepted = hasher_.Verify(password, user->passwordHash);
    } else {
        hasher_.Verify(password, decoyHash_);
    }
    if (!accepted) {
        Answer(response, kStatusUnauthorized, kBadLoginText, kTextType);
        return;
    }
    // accepted is true only when a user was found, so user is set here.
    const std::string token = tokens_.Issue(user->id);
    log_.NoteUser(request, user->username);
    Answer(response, kStatusOk, token, kTextType);
}

void AccountService::UserRecordOf(const httplib::Request& request, httplib::Response& response) {
    const auto user = authenticator_.Authenticate(request);
    if (!user) {
        // The Bearer challenge tells the client that the token is what is missing or rejected.
        response.set_header("WWW-Authenticate", "Bearer");
        Answer(response, kStatusUnauthorized, kBadTokenText, kTextType);
        return;
    }
    log_.NoteUser(request, user->username);
    Answer(response, kStatusOk, RecordJson(*user), kJsonType);
}

std::string AccountService::RecordJson(const UserRecord& user) {
    Json::Value record(Json::objectValue);
    // Numbers go out as decimal strings, not JSON numbers: an id of 42 becomes "42".
    record["accountId"] = std::to_string(user.id);
    record["realname"] = user.realname;
    record["username"] = user.username;
    // The record carries the password field for the client's sake; it never holds the password.
    record["password"] = "";
    record["totalCap"] = std::to_string(user.totalCap);
    record["usedCap"] = std::to_string(user.usedCap);
    Json::StreamWriterBuilder writer;
    // No indentation and raw UTF-8 give a one-line body with non-ASCII names left unescaped.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, record);
}

}  // namespace yundrive
