// CheckForUpdate and CheckTarget against a local HTTPS update service.

#include <gtest/gtest.h>

#include <mutex>

#include "local_https_server.h"
#include "platform/sys/paths.h"
#include "shell/update/update_service.h"

namespace {

using talvo::test::LocalHttpServer;
using update::UpdateRecord;

// A local HTTPS server answers POST /api/updates with whatever Reply last set, and records each
// request body. The handler runs on the server's thread, so the reply fields and the recorded
// bodies are guarded by mutex_.
class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Routes().Post("/api/updates", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      bodies_.push_back(req.body);
      res.status = status_;
      res.set_content(reply_, contentType_);
    });
    server_.Start();
    config_.baseUrl = server_.Url("/api/");
    // These client options let the client accept the local server. The untrusted case below clears
    // them, and no request then reaches the server.
    config_.http = server_.ClientOptions();
  }

  void Reply(std::string body, int status = 200, std::string type = "application/json") {
    std::lock_guard lock(mutex_);
    reply_ = std::move(body);
    status_ = status;
    contentType_ = std::move(type);
  }
  // Returns a copy taken under the lock, so callers can compare it while the server keeps running.
  std::vector<std::string> Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

  LocalHttpServer server_;
  update::UpdateServiceConfig config_;
  std::mutex mutex_;
  // The defaults reply with an empty JSON object and status 200 until a test calls Reply.
  std::string reply_ = "{}";
  int status_ = 200;
  std::string contentType_ = "application/json";
  std::vector<std::string> bodies_;
};

// The body is "app_key=<key>&version=<v>" followed by one NUL byte. With the third argument true
// the version is lowercase hex without padding (0x105 → "105", 0x2a0 → "2a0"); with false it is
// decimal (1000 → "1000"). The first body has 41 characters plus NUL, 42 in all.
TEST_F(UpdateCheckTest, BodyCarriesKeyAndVersionWithTheZeroByte) {
  update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_);
  update::CheckForUpdate("VORNE_1_RT40P31C_MS_-1", 0x2a0, true, config_);
  update::CheckForUpdate("VORNE_0_ALL_TALVO-QM640_1", 1000, false, config_);
  // Explicit lengths are required: built from a plain literal, each string would stop at the
  // embedded \0.
  const std::vector<std::string> expected = {
      std::string("app_key=VORNE_1_RT40P31C_MS_1&version=105\0", 42),
      std::string("app_key=VORNE_1_RT40P31C_MS_-1&version=2a0\0", 43),
      std::string("app_key=VORNE_0_ALL_TALVO-QM640_1&version=1000\0", 47),
  };
  EXPECT_EQ(Bodies(), expected);
}

// The current version 0x105 is shown as "V0105". State 1 means the reply's hex version is newer,
// and 7 means it is not. "0105" is equal, "104" is older and "FFFFFFFF" reads as signed -1, so all
// three give 7. "7FFFFFFF" and "1a0" (416 > 261) give 1.
TEST_F(UpdateCheckTest, HexadecimalRepliesAgainstTheCurrentVersion) {
  struct Case {
    const char* reply;
    int state;
    const char* newText;
  };
  const Case cases[] = {
      {R"({"name":"MS","version":"0106","version_name":"1.06","path":"https://h/MS.exe","device_id":0})", 1, "V0106"},
      {R"({"name":"MS","version":"0105"})", 7, "V0105"},
      {R"({"name":"MS","version":"104"})", 7, "V104"},
      {R"({"name":"MS","version":"FFFFFFFF"})", 7, "VFFFFFFFF"},  // -1 as a signed version
      {R"({"name":"MS","version":"7FFFFFFF"})", 1, "V7FFFFFFF"},
      {R"({"name":"MS","version":"1a0"})", 1, "V1a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Reply(c.reply);
    const UpdateRecord r = update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_);
    EXPECT_EQ(r.name, "MS");
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.currentText, "V0105");
    EXPECT_EQ(r.newText, c.newText);
  }
  // The path, the version name and the device id of a usable reply are copied into the record as
  // given.
  Reply(R"({"name":"MS","version":"0106","version_name":"1.06","path":"https://h/MS.exe","device_id":1})");
  const UpdateRecord r = update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_);
  EXPECT_EQ(r.path, "https://h/MS.exe");
  EXPECT_EQ(r.versionName, "1.06");
  EXPECT_EQ(r.deviceId, 1);
}

// In decimal mode the current version is shown as "V1000", and the new text is version_name as
// sent. Reply version 1001 > 1000 gives state 1, and an equal version gives 7.
TEST_F(UpdateCheckTest, DecimalProgramVersionShowsTheVersionName) {
  Reply(R"({"name":"AP","version":"1001","version_name":"V1.0.0.1","path":"https://h/AP.exe"})");
  UpdateRecord r = update::CheckForUpdate("VORNE_0_ALL_TALVO-QM640_1", 1000, false, config_);
  EXPECT_EQ(r.state, 1);
  EXPECT_EQ(r.currentText, "V1000");
  EXPECT_EQ(r.newText, "V1.0.0.1");
  Reply(R"({"name":"AP","version":"1000","version_name":"V1.0.0.0"})");
  r = update::CheckForUpdate("VORNE_0_ALL_TALVO-QM640_1", 1000, false, config_);
  EXPECT_EQ(r.state, 7);
}

// Members of the wrong JSON type count as missing.
TEST_F(UpdateCheckTest, WrongMemberTypesCountAsMissing) {
  // Because version is a number rather than a string, it counts as missing: the new text is just
  // "V" and the state is 7. The name is still taken, as it is a string.
  Reply(R"({"name":"MS","version":262,"version_name":106,"path":["x"],"device_id":"1","sha256":5})");
  UpdateRecord r = update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_);
  EXPECT_EQ(r.name, "MS");
  EXPECT_EQ(r.newText, "V");
  EXPECT_EQ(r.state, 7);
  EXPECT_EQ(r.versionName, "");
  EXPECT_EQ(r.path, "");
  EXPECT_EQ(r.deviceId, 0);
  EXPECT_EQ(r.sha256, "");
  Reply(R"({"name":17,"version":"0106"})");
  r = update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_);
  EXPECT_EQ(r.name, "");
}

// Replies that reached the service but cannot be used: no name, no failure.
TEST_F(UpdateCheckTest, UnusableRepliesGiveNoName) {
  struct Case {
    const char* what;
    std::string body;
    const char* type;
  };
  // None of these fails the check. Even the 200 KiB body, which would otherwise be valid JSON, is
  // refused, so the record has no name and state 7.
  const Case cases[] = {
      {"html page", "<html><body>maintenance</body></html>", "text/html"},
      {"array", "[1,2]", "application/json"},
      {"empty", "", "application/json"},
      {"200 KiB", R"({"name":"MS","version":"0106","pad":")" + std::string(200 * 1024, 'p') + R"("})",
       "application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply(c.body, 200, c.type);
    const UpdateRecord r = update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.state, 7);
  }
}

// An HTTP error status, an unreachable port, a client that does not accept the server, and an
// empty base URL all give the name "NO_LINK_SERVER".
TEST_F(UpdateCheckTest, FailuresReadNoLinkServer) {
  Reply(R"({"name":"MS","version":"0106"})", 404);
  EXPECT_EQ(update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_).name, "NO_LINK_SERVER");
  Reply(R"({"name":"MS","version":"0106"})", 503);
  EXPECT_EQ(update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, config_).name, "NO_LINK_SERVER");

  update::UpdateServiceConfig unreachable = config_;
  unreachable.baseUrl = "https://127.0.0.1:" + std::to_string(talvo::test::UnusedLocalPort()) + "/api/";
  EXPECT_EQ(update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, unreachable).name, "NO_LINK_SERVER");

  update::UpdateServiceConfig untrusted = config_;
  untrusted.http = {};
  // An unchanged body count shows that the refused connection sent nothing.
  const size_t before = Bodies().size();
  EXPECT_EQ(update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, untrusted).name, "NO_LINK_SERVER");
  EXPECT_EQ(Bodies().size(), before);

  update::UpdateServiceConfig none = config_;
  none.baseUrl.clear();
  EXPECT_EQ(update::CheckForUpdate("VORNE_1_RT40P31C_MS_1", 0x105, true, none).name, "NO_LINK_SERVER");
}

// A checksum is kept only as exactly 64 hex characters, lowercased ('A'×64 → 'a'×64). "abc" is too
// short, and 63 'a' plus 'g' is not hex, so both are dropped.
TEST_F(UpdateCheckTest, ChecksumIsKeptOnlyFromAVerifiedHttpsReply) {
  const std::string sha(64, 'A');
  Reply(R"({"name":"MS","version":"0106","sha256":")" + sha + R"("})");
  EXPECT_EQ(update::CheckForUpdate("k", 0x105, true, config_).sha256, std::string(64, 'a'));
  Reply(R"({"name":"MS","version":"0106","sha256":"abc"})");
  EXPECT_EQ(update::CheckForUpdate("k", 0x105, true, config_).sha256, "");
  Reply(R"({"name":"MS","version":"0106","sha256":")" + std::string(63, 'a') + R"(g"})");
  EXPECT_EQ(update::CheckForUpdate("k", 0x105, true, config_).sha256, "");

  // Over plain HTTP the reply is still read (name "MS"), but its checksum is never kept.
  LocalHttpServer plain(LocalHttpServer::Scheme::Http);
  plain.Routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"name":"MS","version":"0106","sha256":")" + sha + R"("})", "application/json");
  });
  plain.Start();
  update::UpdateServiceConfig overHttp;
  overHttp.baseUrl = plain.Url("/api/");
  const UpdateRecord r = update::CheckForUpdate("k", 0x105, true, overHttp);
  EXPECT_EQ(r.name, "MS");
  EXPECT_EQ(r.sha256, "");
}

// The record name comes from the target table ("MS"), not from the service's "Service name". The
// local file here is TempDir/UpdateData/MS.bin.
TEST_F(UpdateCheckTest, CheckTargetNamesTheItemAndFallsBackOnNoReply) {
  update::UpdateTarget mouse = update::kUpdateTargetTable[0];
  mouse.version = 0x105;
  Reply(R"({"name":"Service name","version":"0106","path":"https://h/fw/MS_0106.bin"})");
  update::TargetCheck c = update::CheckTarget(mouse, config_);
  EXPECT_FALSE(c.failed);
  EXPECT_EQ(c.record.name, "MS");
  EXPECT_EQ(c.record.state, 1);
  EXPECT_EQ(c.record.newText, "V0106");
  EXPECT_EQ(c.record.localFile, sys::TempDir() / "UpdateData" / "MS.bin");

  // A 500 reply marks the check failed, yet the record still carries the table name "AP", the
  // current text "V1000" and state 7.
  update::UpdateTarget program = update::kUpdateTargetTable[3];
  program.version = 10;
  Reply("{}", 500);
  c = update::CheckTarget(program, config_);
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.record.name, "AP");
  EXPECT_EQ(c.record.currentText, "V1000");
  EXPECT_EQ(c.record.newText, "");
  EXPECT_EQ(c.record.state, 7);

  // A reply without a name is counted as not usable but not failed. The record then keeps the
  // target's name and current version, with no new text or path.
  Reply(R"({"version":"0106","path":"https://h/x.exe"})");  // no name: not usable, not a failure
  c = update::CheckTarget(mouse, config_);
  EXPECT_FALSE(c.failed);
  EXPECT_EQ(c.record.name, "MS");
  EXPECT_EQ(c.record.state, 7);
  EXPECT_EQ(c.record.newText, "");
  EXPECT_EQ(c.record.path, "");
  EXPECT_EQ(c.record.currentText, "V0105");
}

// A download folder that is not the user's own gives no local file: the item
// can still be offered, but nothing will be written through the link.
TEST_F(UpdateCheckTest, RefusedDownloadFolderGivesNoLocalFile) {
  // UpdateData is replaced by a symlink to another folder. The item is still offered with state 1
  // but gets no local file. Only the link is removed afterwards.
  const std::filesystem::path dir = sys::TempDir() / "UpdateData";
  const std::filesystem::path elsewhere = sys::TempDir() / "someone-elses";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, dir);
  update::UpdateTarget mouse = update::kUpdateTargetTable[0];
  mouse.version = 0x105;
  Reply(R"({"name":"MS","version":"0106","path":"https://h/MS.exe"})");
  const update::TargetCheck c = update::CheckTarget(mouse, config_);
  std::filesystem::remove(dir);
  EXPECT_EQ(c.record.state, 1);
  EXPECT_TRUE(c.record.localFile.empty());
}

}  // namespace
