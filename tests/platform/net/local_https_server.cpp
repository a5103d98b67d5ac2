#include "local_https_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "test_env.h"

namespace talvo::test {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// X509_add_ext keeps its own copy, so the extension is freed here. issuer is passed so that an
// authority key identifier can be taken from it.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, long serial) {
  X509* cert = X509_new();
  // A version field of 2 means an X.509 v3 certificate, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago to a day ahead, which tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // With no issuer, the certificate names itself as issuer and is self-signed.
  X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name);
  return cert;
}

}  // namespace

LocalHttpServer::LocalHttpServer(Scheme scheme, TestCertificateNames names) : scheme_(scheme) {
  if (scheme_ == Scheme::Http) {
    server_ = std::make_unique<httplib::Server>();
    return;
  }
  EVP_PKEY* caKey = EVP_EC_gen("P-256");
  EVP_PKEY* serverKey = EVP_EC_gen("P-256");
  Check(caKey != nullptr && serverKey != nullptr, "key");

  X509* ca = MakeCertificate(caKey, "update client test authority", nullptr, 1);
  AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(ca, ca, NID_subject_key_identifier, "hash");
  Check(X509_sign(ca, caKey, EVP_sha256()) > 0, "sign authority");

  X509* leaf = MakeCertificate(serverKey, "update client test server", ca, 2);
  std::string altNames;
  for (const auto& dns : names.dnsNames) altNames += (altNames.empty() ? "" : ",") + ("DNS:" + dns);
  for (const auto& ip : names.ipAddresses) altNames += (altNames.empty() ? "" : ",") + ("IP:" + ip);
  AddExtension(leaf, ca, NID_basic_constraints, "CA:FALSE");
  AddExtension(leaf, ca, NID_ext_key_usage, "serverAuth");
  // keyid:always needs the authority's subject key identifier added above.
  AddExtension(leaf, ca, NID_authority_key_identifier, "keyid:always");
  if (!altNames.empty()) AddExtension(leaf, ca, NID_subject_alt_name, altNames);
  Check(X509_sign(leaf, caKey, EVP_sha256()) > 0, "sign server");

  caFile_ = MakeTempDir("ca") / "test-ca.pem";
  FILE* f = std::fopen(caFile_.c_str(), "w");
  Check(f != nullptr && PEM_write_X509(f, ca) == 1, "write authority");
  std::fclose(f);

  server_ = std::make_unique<httplib::SSLServer>(leaf, serverKey);
  Check(server_->is_valid(), "server context");
  X509_free(leaf);
  X509_free(ca);
  EVP_PKEY_free(serverKey);
  EVP_PKEY_free(caKey);
}

LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Start() {
  // Sanitizer builds on a busy machine can take seconds for one handshake.
  server_->set_read_timeout(30, 0);
  server_->set_write_timeout(30, 0);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: cannot bind to 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only reaches a server whose accept loop has begun.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LocalHttpServer::Stop() {
  // Opens the gate first so that handlers blocked in WaitGate return; otherwise join would wait
  // out their time-outs. The joinable check makes a second Stop(), such as the destructor's, do
  // nothing.
  OpenGate();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LocalHttpServer::Url(std::string_view path) const {
  return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

net::HttpOptions LocalHttpServer::ClientOptions() const {
  net::HttpOptions options;
  options.extraCaFileForTesting = caFile_;
  return options;
}

bool LocalHttpServer::WaitGate(std::chrono::milliseconds max) {
  std::unique_lock lock(gateMutex_);
  // Returns false only on time-out. gateOpen_ is never reset, so once the gate is opened every
  // later wait returns at once.
  return gateCv_.wait_for(lock, max, [this] { return gateOpen_; });
}

void LocalHttpServer::OpenGate() {
  {
    std::lock_guard lock(gateMutex_);
    gateOpen_ = true;
  }
  gateCv_.notify_all();
}

int UnusedLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free port. Once the socket closes the port is free again, but
  // nothing reserves it.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("cannot find an unused port");
  }
  const int port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace talvo::test
