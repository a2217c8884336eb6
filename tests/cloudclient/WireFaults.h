#pragma once
#include <string>
#include <vector>

#include "ScriptedHttpServer.h"

// The faults a client meets on the wire, as scripted answers: a refused connection, resets
// before and in the middle of an answer, stalls before and after the head, a server that drips
// one byte a second, 5xx with and without JSON, a truncated body, a body that is not JSON, an
// expired token.
struct WireFault {
    const char* name;
    // Nothing listens on the port (connect to ClosedLoopbackPort()).
    bool refused;
    ScriptedHttpServer::Response response;
    // The HTTP status the fault answers with; 0 for a fault of the transport or the body.
    int status;
};

// Every fault; `body` is what a healthy server would answer (the faults cut or drip it).
std::vector<WireFault> WireFaults(const std::string& body);

ScriptedHttpServer::Response ScriptedAnswer(int status, std::string body);

// The name of fault `index` as a test name (letters, digits and '_').
std::string WireFaultTestName(int index);
