/*
 * Builds the drive's JSON answers. Write turns any value into compact text. Failure and Success
 * wrap a message in the result envelope through Envelope, and Ok sends a value unchanged. Each one
 * ends in HttpResponse::Json with the chosen status.
 */
#include "JsonAnswer.h"
#include "HttpStatus.h"

namespace yundrive {

namespace {

HttpResponse Envelope(int status, bool result, const std::string& message) {
    Json::Value envelope(Json::objectValue);
    envelope["result"] = result;
    envelope["httpStatus"] = status;
    envelope["context"] = message;
    return HttpResponse::Json(status, JsonAnswer::Write(envelope));
}

}  // namespace

std::string JsonAnswer::Write(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the whole document on one line, with no newlines
    // or indenting.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

HttpResponse JsonAnswer::Failure(int status, const std::string& message) {
    return Envelope(status, false, message);
}

HttpResponse JsonAnswer::Success(const std::string& message) {
    return Envelope(HttpStatus::kOk, true, message);
}

HttpResponse JsonAnswer::Ok(const Json::Value& value) {
    return HttpResponse::Json(HttpStatus::kOk, Write(value));
}

}  // namespace yundrive
