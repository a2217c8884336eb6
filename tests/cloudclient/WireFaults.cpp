/*
 * Builds the table of wire faults that tests iterate over, each a scripted answer plus the status
 * a client should end up seeing. WireFaults derives the cut and stalled variants from a healthy
 * body. WireFaultTestName rebuilds the table only to read a name, so both calls must produce the
 * entries in the same order.
 */
#include "WireFaults.h"

#include <cctype>

ScriptedHttpServer::Response ScriptedAnswer(int status, std::string body) {
    ScriptedHttpServer::Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

std::vector<WireFault> WireFaults(const std::string& body) {
    std::vector<WireFault> faults;
    faults.push_back({"refused", true, ScriptedAnswer(200, body), 0});
    ScriptedHttpServer::Response reset = ScriptedAnswer(200, body);
    reset.reset = true;
    faults.push_back({"reset before the answer", false, reset, 0});
    // The mid-body case reuses the reset answer, so it both cuts and resets; push_back had already
    // copied the plain reset. For an empty body the cut point is 0.
    reset.cutAfterBodyBytes = static_cast<int>(body.size() / 2);
    faults.push_back({"reset mid-body", false, reset, 0});
    ScriptedHttpServer::Response stall = ScriptedAnswer(200, body);
    stall.neverAnswer = true;
    faults.push_back({"stall before the head", false, stall, 0});
    // neverAnswer is cleared so this case stalls only after the head.
    stall.neverAnswer = false;
    stall.stallAfterHeaders = true;
    faults.push_back({"stall after the head", false, stall, 0});
    ScriptedHttpServer::Response drip = ScriptedAnswer(200, body);
    drip.dripMilliseconds = 1000;
    faults.push_back({"drip 1 byte/s", false, drip, 0});
    faults.push_back({"status 500", false,
                      ScriptedAnswer(500, "{\"result\":false,\"httpStatus\":500,\"context\":\"boom\"}"),
                      500});
    faults.push_back({"status 503 without JSON", false, ScriptedAnswer(503, "<html>busy</html>"), 503});
    ScriptedHttpServer::Response truncated = ScriptedAnswer(200, body);
    truncated.cutAfterBodyBytes = static_cast<int>(body.size() / 2);
    faults.push_back({"truncated body", false, truncated, 0});
    faults.push_back({"non-JSON body", false, ScriptedAnswer(200, "<html>proxy login</html>"), 0});
    faults.push_back(
        {"expired token", false,
         ScriptedAnswer(401, "{\"result\":false,\"httpStatus\":401,\"context\":\"token expired\"}"), 401});
    return faults;
}

std::string WireFaultTestName(int index) {
    // The body does not affect names, so an empty one serves; index must be below 11, the size of
    // the table.
    std::string name = WireFaults("")[static_cast<std::size_t>(index)].name;
    // Spaces, slashes and other punctuation become '_', so "drip 1 byte/s" becomes drip_1_byte_s.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}
