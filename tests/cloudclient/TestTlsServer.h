#pragma once
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

// An HTTPS server on 127.0.0.1 with a self-signed certificate made for this run (subject
// alternative name IP 127.0.0.1). It answers every GET with 200 and the body "secure".
class TestTlsServer {
public:
    TestTlsServer();
    ~TestTlsServer();
    TestTlsServer(const TestTlsServer&) = delete;
    TestTlsServer& operator=(const TestTlsServer&) = delete;

    int Port() const { return port_; }
    // PEM file of the certificate, usable as a CA bundle.
    const std::string& CertificatePath() const { return certificatePath_; }

private:
    std::string folder_;
    std::string certificatePath_;
    std::string keyPath_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};
