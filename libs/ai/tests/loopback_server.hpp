#pragma once
// A real HTTP(S) server on 127.0.0.1 for the model clients' tests: each test
// scripts its answers; the server stops when the object goes away.

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::ai::testing {

// A self-signed certificate for 127.0.0.1 made with libcrypto.
struct TestCertificate {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string pem;

  TestCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    add_ext(NID_basic_constraints, "critical,CA:TRUE");
    add_ext(NID_subject_alt_name, "IP:127.0.0.1");
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    pem.assign(data, static_cast<std::size_t>(n));
    BIO_free(bio);
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

 private:
  void add_ext(int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
};

struct Recorded {
  std::string method;
  std::string path;
  std::string body;
  std::string authorization;
  bool has_authorization = false;
  int remote_port = 0;
};

class LoopbackServer {
 public:
  explicit LoopbackServer(const TestCertificate* tls = nullptr) {
    if (tls != nullptr) {
      server_ = std::make_unique<httplib::SSLServer>(tls->cert, tls->key);
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    server_->set_keep_alive_max_count(100);
    // Event streams are written line by line; Nagle would hold lines back.
    server_->set_tcp_nodelay(true);
  }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return *server_; }

  // Binds to a free port and serves on a thread of its own.
  void start() {
    // After the handler, so the body has been read; before the answer goes out.
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mutex_);
      Recorded r{
          req.method,     req.path, req.body, req.get_header_value("Authorization"), req.has_header("Authorization"),
          req.remote_port};
      requests_.push_back(std::move(r));
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  // Handlers that wait poll this, so the server always ends.
  [[nodiscard]] bool stopping() const { return stopping_; }

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string base(std::string_view scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }
  [[nodiscard]] std::vector<Recorded> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<Recorded> requests_;
};

// Serves `pieces` as a chunked 200 event stream, one write per piece with
// `delay` between them.
inline void stream_pieces(httplib::Response& res, std::vector<std::string> pieces,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
  res.set_chunked_content_provider("text/event-stream",
                                   [pieces = std::move(pieces), delay](std::size_t, httplib::DataSink& sink) {
                                     for (const std::string& piece : pieces) {
                                       if (delay.count() > 0) std::this_thread::sleep_for(delay);
                                       if (!sink.write(piece.data(), piece.size())) return false;
                                     }
                                     sink.done();
                                     return true;
                                   });
}

}  // namespace velmora::ai::testing
