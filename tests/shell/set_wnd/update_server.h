#pragma once
// The update service as the settings window's tests need it: a local HTTPS
// server that answers "updates" per app_key with a reply the test sets,
// serves installer files under /files/, and records every request body.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "local_https_server.h"
#include "shell/set_wnd/update_workers.h"

namespace talvo::test {

class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();

  // The JSON reply to a request with this app_key (others get "{}").
  void Reply(const std::string& key, const std::string& json);
  // A file served at /files/<name>.
  void File(const std::string& name, const std::string& bytes);
  // /files/<name> answers 404.
  void Missing(const std::string& name);
  // /files/<name> hangs until the gate opens.
  void Stall(const std::string& name);

  std::string FileUrl(const std::string& name) const { return server_.Url("/files/" + name); }
  std::vector<std::string> Bodies();
  // Options of the settings window's workers: this service, trusted, and a
  // short pause before installing.
  shell::UpdateWorkerOptions Options(const std::filesystem::path& opener = {}) const;
  LocalHttpServer& Server() { return server_; }

 private:
  LocalHttpServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> replies_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> special_;  // 404, or 1 for "stall"
  std::vector<std::string> bodies_;
};

// Lower-case hex SHA-256 of bytes, written out by the test's own means
// (sha256sum), not by the code under test.
std::string Sha256Hex(const std::string& bytes);

}  // namespace talvo::test
