#pragma once
// A local HTTPS (or plain HTTP) server for the update-client tests: a
// cpp-httplib server on 127.0.0.1 at a free port, with a certificate made at
// start-up by a throw-away certificate authority. Clients trust it only
// through HttpOptions::extraCaFileForTesting (ClientOptions()).
//
// Handlers that must hang (slow replies, stalled downloads) wait on the
// server's gate, which the test or the destructor opens.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/http_client.h"

namespace talvo::test {

struct TestCertificateNames {
  std::vector<std::string> dnsNames = {"localhost"};
  std::vector<std::string> ipAddresses = {"127.0.0.1"};
};

class LocalHttpServer {
 public:
  enum class Scheme { Https, Http };

  explicit LocalHttpServer(Scheme scheme = Scheme::Https, TestCertificateNames names = {});
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Register handlers here before Start().
  httplib::Server& Routes() { return *server_; }
  void Start();
  void Stop();

  int Port() const { return port_; }
  // "https://127.0.0.1:<port>" + path.
  std::string Url(std::string_view path) const;
  // PEM file of the authority that signed the server's certificate.
  const std::filesystem::path& CaFile() const { return caFile_; }
  // Default options trusting CaFile().
  net::HttpOptions ClientOptions() const;

  // Blocks a handler until OpenGate() or the time-out; true when opened.
  bool WaitGate(std::chrono::milliseconds max);
  void OpenGate();

 private:
  Scheme scheme_;
  std::filesystem::path caFile_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex gateMutex_;
  std::condition_variable gateCv_;
  bool gateOpen_ = false;
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed).
int UnusedLocalPort();

}  // namespace talvo::test
