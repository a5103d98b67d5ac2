/*
 * Runs a local server for the update tests. POSTs to /api/updates are logged and answered with the
 * JSON set for their app_key. GETs under /files/ serve stored bytes, a 404 or a stalled download,
 * as set per name. Handlers run on server threads while the test calls the setters, so all maps
 * and the body log are used only under mutex_. The server starts in the constructor, so routes
 * exist before any request.
 */
#include "update_server.h"

#include <cstdio>
#include <fstream>

#include "test_env.h"

namespace talvo::test {

UpdateServer::UpdateServer() {
  server_.Routes().Post("/api/updates", [this](const httplib::Request& req, httplib::Response& res) {
    std::string key;
    std::string body = req.body;
    {
      std::lock_guard lock(mutex_);
      // Logged before parsing, so Bodies shows requests without an app_key too.
      bodies_.push_back(body);
    }
    // "app_key=<key>&version=<v>\0"
    const size_t at = body.find("app_key=");
    if (at != std::string::npos) {
      const size_t end = body.find('&', at);
      // The key runs from past the 8 characters of "app_key=" to the next '&', or to the end:
      // "app_key=abc&version=3" gives "abc".
      key = body.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
    }
    std::lock_guard lock(mutex_);
    auto it = replies_.find(key);
    res.set_content(it == replies_.end() ? std::string("{}") : it->second, "application/json");
  });
  server_.Routes().Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    int special = 0;
    std::string bytes;
    {
      std::lock_guard lock(mutex_);
      // Copied out under the lock so the reply is built without holding it; a name with no file
      // and no mark gets an empty body.
      if (auto s = special_.find(name); s != special_.end()) special = s->second;
      if (auto f = files_.find(name); f != files_.end()) bytes = f->second;
    }
    if (special == 404) {
      res.status = 404;
      res.set_content("not here", "text/plain");
      return;
    }
    if (special == 1) {
      // Announces 1,000,000 bytes but sends 1000, then waits on the gate up to 20 seconds and
      // returns false, ending the download short.
      res.set_content_provider(1000000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   const std::string head(1000, 'x');
                                   sink.write(head.data(), head.size());
                                   return true;
                                 }
                                 server_.WaitGate(std::chrono::seconds(20));
                                 return false;
                               });
      return;
    }
    res.set_content(bytes, "application/octet-stream");
  });
  server_.Start();
}

UpdateServer::~UpdateServer() { server_.Stop(); }

void UpdateServer::Reply(const std::string& key, const std::string& json) {
  std::lock_guard lock(mutex_);
  replies_[key] = json;
}

void UpdateServer::File(const std::string& name, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  files_[name] = bytes;
  // A later File undoes Missing or Stall, while their marks win over stored bytes as long as they
  // are set.
  special_.erase(name);
}

void UpdateServer::Missing(const std::string& name) {
  std::lock_guard lock(mutex_);
  special_[name] = 404;
}

void UpdateServer::Stall(const std::string& name) {
  std::lock_guard lock(mutex_);
  special_[name] = 1;
}

std::vector<std::string> UpdateServer::Bodies() {
  std::lock_guard lock(mutex_);
  return bodies_;
}

shell::UpdateWorkerOptions UpdateServer::Options(const std::filesystem::path& opener) const {
  shell::UpdateWorkerOptions o;
  o.service.baseUrl = server_.Url("/api/");
  o.service.http = server_.ClientOptions();
  o.installDelayMs = 50;
  if (!opener.empty()) o.desktopOpener = opener.string();
  return o;
}

std::string Sha256Hex(const std::string& bytes) {
  const std::filesystem::path file = MakeTempDir("sha") / "data";
  std::ofstream(file, std::ios::binary) << bytes;
  std::string cmd = "sha256sum '" + file.string() + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  char out[65] = {};
  // sha256sum prints the 64 hex digits first, so reading 64 characters drops the file name; a
  // failed popen gives an empty string.
  const size_t n = std::fread(out, 1, 64, p);
  ::pclose(p);
  return std::string(out, n);
}

}  // namespace talvo::test
