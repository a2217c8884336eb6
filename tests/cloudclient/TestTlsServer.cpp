#include "TestTlsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

// One day of validity; notBefore is set 60 seconds back so a client clock slightly behind still
// accepts the certificate.
constexpr long kValiditySeconds = 24L * 3600;
// 500 polls of 10 ms bound the start-up wait at about 5 seconds.
constexpr int kStartPolls = 500;  // of 10 ms

void AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject because it signs itself; the "hash" key
    // identifier reads the subject's public key from here.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("certificate extension");
    // X509_add_ext stores its own copy, so the extension built here is freed right after.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

void WritePem(const std::string& path, EVP_PKEY* key, X509* certificate) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    // A non-null key writes the private key without encryption; otherwise the certificate is
    // written. The file is closed before any failure is thrown.
    const bool ok = key ? PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1
                        : PEM_write_X509(file, certificate) == 1;
    std::fclose(file);
    if (!ok) throw std::runtime_error("PEM write failed");
}

}  // namespace

TestTlsServer::TestTlsServer() {
    // The process id plus this object's address keeps parallel runs and several servers in one run
    // from sharing a folder.
    folder_ =
        (std::filesystem::temp_directory_path() / ("yun_tls_" + std::to_string(::getpid()) + "_" +
                                                   std::to_string(reinterpret_cast<std::uintptr_t>(this))))
            .string();
    std::filesystem::create_directories(folder_);
    certificatePath_ = folder_ + "/cert.pem";
    keyPath_ = folder_ + "/key.pem";

    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("key or certificate allocation");
    // Version value 2 means X.509 v3, which the extensions below require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), kValiditySeconds);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // CA:TRUE lets the certificate file serve as its own CA bundle. The IP entry in the subject
    // alternative name is what a client compares against when connecting to 127.0.0.1.
    AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
    AddExtension(certificate, NID_subject_key_identifier, "hash");
    // X509_sign returns the signature length, so 0 means failure.
    if (X509_sign(certificate, key, EVP_sha256()) == 0) throw std::runtime_error("certificate signing");
    WritePem(certificatePath_, nullptr, certificate);
    WritePem(keyPath_, key, nullptr);
    X509_free(certificate);
    EVP_PKEY_free(key);

    server_ = std::make_unique<httplib::SSLServer>(certificatePath_.c_str(), keyPath_.c_str());
    if (!server_->is_valid()) throw std::runtime_error("TLS server setup");
    // The pattern ".*" matches every path, so any GET gets the same answer.
    server_->Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secure", "text/plain");
    });
    // The port is picked by the system; a value of 0 or below means the bind failed.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("TLS server bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs, so wait for it (bounded).
    for (int i = 0; i < kStartPolls && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TestTlsServer::~TestTlsServer() {
    // The server must stop first, or join would wait forever on the accept loop.
    server_->stop();
    if (thread_.joinable()) thread_.join();
    std::error_code ignored;
    // The error_code overload keeps a cleanup failure from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}
