// The update service's offline logic: the target table, versions, keys,
// the base URL, the download folder and file names.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/sys/paths.h"
#include "platform/sys/settings_store.h"
#include "shell/update/update_service.h"

namespace {

namespace fs = std::filesystem;
using update::DeviceVersionSource;
using update::UpdateTarget;

// The table is checked field by field, and every row starts with link 1 and version 0, which the
// later tests override before using a row.
TEST(UpdateTargetTable, FourRowsAsTheServiceKnowsThem) {
  const update::UpdateTargetList rows = update::UpdateTargetTable();
  ASSERT_EQ(rows.size(), 4u);
  // Only the program row, the last one, carries a version text; the three device rows leave it
  // empty.
  const UpdateTarget expected[] = {
      {1, 1, 0, "VORNE", "RT40P31C", "MS", "MS", ""},
      {1, 1, 0, "VORNE", "RT40P30C", "TALVO QM640", "TALVO QM640", ""},
      {2, 1, 0, "VORNE", "RT40P44C_1", "K27", "K27", ""},
      {0, 1, 0, "VORNE", "ALL", "TALVO-QM640", "AP", "V1000"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].link, 1);
    EXPECT_EQ(rows[i].version, 0);
    EXPECT_EQ(rows[i].vendor, expected[i].vendor);
    EXPECT_EQ(rows[i].model, expected[i].model);
    EXPECT_EQ(rows[i].typeName, expected[i].typeName);
    EXPECT_EQ(rows[i].displayName, expected[i].displayName);
    EXPECT_EQ(rows[i].versionText, expected[i].versionText);
  }
}

// A key joins vendor, kind, model, type name and link with underscores, so row 0 with link -1
// gives VORNE_1_RT40P31C_MS_-1. The version never appears in the key, but a version of 0 turns the
// whole key into NULL, for device and program rows alike.
TEST(BuildTargetKey, KeysOfEveryRowOnCableAndReceiver) {
  struct Case {
    size_t row;
    int32_t version;
    int32_t link;
    const char* key;
  };
  const Case cases[] = {
      {0, 0x105, 1, "VORNE_1_RT40P31C_MS_1"},
      {0, 0x105, -1, "VORNE_1_RT40P31C_MS_-1"},
      {1, 0x200, 1, "VORNE_1_RT40P30C_TALVO QM640_1"},
      {2, 0x0110, -1, "VORNE_2_RT40P44C_1_K27_-1"},
      {3, 10, 1, "VORNE_0_ALL_TALVO-QM640_1"},
      {0, 0, 1, "NULL"},
      {3, 0, 1, "NULL"},
  };
  for (const Case& c : cases) {
    // Each case copies a table row and overrides only version and link, so the other parts of the
    // key come from the table.
    UpdateTarget t = update::kUpdateTargetTable[c.row];
    t.version = c.version;
    t.link = c.link;
    EXPECT_EQ(update::BuildTargetKey(t), c.key);
  }
}

// Dots are dropped and the rest is read as a decimal number: 0.1.0 becomes 010, that is 10, and
// 1.2.3-rc1 becomes 123 because reading stops at the first non-digit. Text with no leading digit
// gives 0.
TEST(ReadProgramVersion, DotsRemovedAndReadAsDecimal) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // 99999.99999.9 reads as 99999999999, which does not fit in 32 bits, so the result is 0 rather
  // than a wrapped value.
  const Case cases[] = {
      {"0.1.0", 10}, {"1.0.0.0", 1000}, {"2.3", 23}, {"1.2.3-rc1", 123},
      {"", 0},       {"abc", 0},        {".", 0},    {"99999.99999.9", 0},  // past 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(update::ReadProgramVersion(c.text), c.value) << c.text;
  // Without an argument it reads this program's own version, which must parse to a positive
  // number.
  EXPECT_GT(update::ReadProgramVersion(), 0);
}

// Entries map to rows by position: the first three describe the device rows, and row 3 takes the
// program version passed in.
TEST(FillUpdateVersions, EachListEntrySetsItsRow) {
  DeviceVersionSource cable{.hasDevice = true, .linkOpen = true, .cableVersion = 0x0105, .receiverVersion = 0x0201};
  DeviceVersionSource viaReceiver = cable;
  // A connected receiver picks receiverVersion and link -1; on the cable the row gets cableVersion
  // and link 1.
  viaReceiver.usingReceiver = true;
  viaReceiver.connected = true;
  // A receiver whose device is not connected leaves the row as the table has it.
  DeviceVersionSource receiverAsleep = viaReceiver;
  receiverAsleep.connected = false;
  DeviceVersionSource noDevice{};
  DeviceVersionSource closed = cable;
  closed.linkOpen = false;

  // Row 3 reads 1000 below although a fourth entry (noDevice) and a fifth are given, so those
  // entries do not feed the program row.
  const DeviceVersionSource entries[] = {cable, viaReceiver, receiverAsleep, noDevice, cable};
  const update::UpdateTargetList rows = update::FillUpdateVersions(entries, 1000);
  EXPECT_EQ(rows[0].version, 0x0105);
  EXPECT_EQ(rows[0].link, 1);
  EXPECT_EQ(rows[1].version, 0x0201);
  EXPECT_EQ(rows[1].link, -1);
  EXPECT_EQ(rows[2].version, 0);  // keeps the table's values
  EXPECT_EQ(rows[2].link, 1);
  EXPECT_EQ(rows[3].version, 1000);  // the program, whatever the fourth entry is

  // No device and a closed link both leave version 0, and an empty list still yields a row 3 that
  // holds the program version.
  const DeviceVersionSource others[] = {noDevice, closed};
  const update::UpdateTargetList none = update::FillUpdateVersions(others, 0);
  for (const UpdateTarget& t : none) EXPECT_EQ(t.version, 0);
  EXPECT_EQ(update::FillUpdateVersions({}, 77)[3].version, 77);
}

// The URL must start with https in any letter case, name a host, and have a path ending in /api/
// with no query. Plain http, a missing trailing slash, no /api/ path, an empty host, and /api/
// found only inside the query are all refused.
TEST(UpdateServiceBaseUrl, OnlyHttpsWithAnApiPathIsUsed) {
  struct Case {
    const char* url;
    bool usable;
  };
  const Case cases[] = {
      {"https://updates.example.com/api/", true},
      {"HTTPS://updates.example.com:8443/v2/api/", true},
      {"http://updates.example.com/api/", false},
      {"https://updates.example.com/api", false},
      {"https://updates.example.com/", false},
      {"https:///api/", false},
      {"https://updates.example.com/api/?x=/api/", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(update::IsUsableServiceBaseUrl(c.url), c.usable) << c.url;

  // The setting Update/ServiceUrl is read on each call, and UpdateServiceConfig takes its default
  // baseUrl from it; a stored URL that fails the check yields an empty string.
  auto& settings = sys::SettingsStore::Default();
  ASSERT_TRUE(settings.SetString("Update", "ServiceUrl", "https://127.0.0.1:9/api/"));
  EXPECT_EQ(update::UpdateServiceBaseUrl(), "https://127.0.0.1:9/api/");
  EXPECT_EQ(update::UpdateServiceConfig{}.baseUrl, "https://127.0.0.1:9/api/");
  ASSERT_TRUE(settings.SetString("Update", "ServiceUrl", "http://127.0.0.1:9/api/"));
  EXPECT_EQ(update::UpdateServiceBaseUrl(), "");
  // Removed so the stored URL does not carry over into other tests in the same process.
  settings.Remove("Update", "ServiceUrl");
}

// A fresh record shows the display name and the current version as V plus four hex digits, state
// 7, and no new version or path. The program row shows its table text V1000 instead of its numeric
// version 10.
TEST(UpdateRecords, InitialTextsAndStatusAfterTheCheck) {
  UpdateTarget mouse = update::kUpdateTargetTable[0];
  mouse.version = 0x105;
  UpdateTarget program = update::kUpdateTargetTable[3];
  program.version = 10;
  const update::UpdateRecord m = update::InitialRecord(mouse);
  EXPECT_EQ(m.name, "MS");
  EXPECT_EQ(m.currentText, "V0105");
  EXPECT_EQ(m.state, 7);
  EXPECT_TRUE(m.newText.empty());
  EXPECT_TRUE(m.path.empty());
  const update::UpdateRecord p = update::InitialRecord(program);
  EXPECT_EQ(p.name, "AP");
  EXPECT_EQ(p.currentText, "V1000");

  // Builds records that differ only in state.
  auto records = [](std::initializer_list<int> states) {
    std::vector<update::UpdateRecord> list;
    for (int s : states) {
      update::UpdateRecord r;
      r.state = s;
      list.push_back(r);
    }
    return list;
  };
  struct Case {
    std::vector<update::UpdateRecord> list;
    size_t failures;
    int status;
  };
  // Traced cases: no records gives 2, and as many failures as records gives 2. Two records in
  // state 7 with one failure, or states 7 and 0 with none, give 4. States 7 and 1 with one
  // failure, or states 8 and 7 with none, give 1.
  const Case cases[] = {
      {records({}), 0, 2},          // nothing to check
      {records({7, 7}), 2, 2},      // service unreachable for every target
      {records({7, 7}), 1, 4},
      {records({7, 0}), 0, 4},
      {records({7, 1}), 1, 1},
      {records({8, 7}), 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(update::StatusAfterCheck(c.list, c.failures), c.status);
}

// The name is the display name plus the extension of the URL's last path segment, with the query
// and fragment cut off first. Only the part after the last dot counts, so x.tar.gz gives .gz.
TEST(LocalFileName, DisplayNamePlusTheUrlsExtension) {
  struct Case {
    const char* display;
    const char* url;
    const char* name;
  };
  // Each case without a usable extension falls back to .exe: no path, a dot only in a folder name,
  // a name starting with a dot, an extension holding %, a trailing dot, or an empty URL.
  const Case cases[] = {
      {"MS", "https://h.example/fw/MS_0106.exe", "MS.exe"},
      {"AP", "https://h.example/setup.AppImage?token=a.b", "AP.AppImage"},
      {"TALVO QM640", "https://h.example/p/install.sh#part.2", "TALVO QM640.sh"},
      {"K27", "https://h.example/x.tar.gz", "K27.gz"},
      {"K27", "https://h.example/firmware", "K27.exe"},
      {"K27", "https://h.example/dir.v2/firmware", "K27.exe"},
      {"MS", "https://h.example", "MS.exe"},
      {"MS", "https://h.example/.profile", "MS.exe"},
      {"MS", "https://h.example/a.e%2Fx", "MS.exe"},
      {"MS", "https://h.example/a.", "MS.exe"},
      {"MS", "", "MS.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(update::LocalFileName(c.display, c.url), c.name) << c.url;
}

// Each test starts and ends without the UpdateData folder under the temporary folder, the path
// UpdateDataDir is expected to return.
class UpdateDataDirTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  const fs::path dir_ = sys::TempDir() / "UpdateData";
};

// A missing folder is created with mode 0700. lstat is used so that a link in its place would not
// pass as a directory.
TEST_F(UpdateDataDirTest, CreatedForTheUserAlone) {
  std::string why;
  const auto dir = update::UpdateDataDir(&why);
  ASSERT_TRUE(dir.has_value()) << why;
  EXPECT_EQ(*dir, dir_);
  struct stat st {};
  ASSERT_EQ(::lstat(dir_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A folder the user owns but left open to everyone is tightened to 0700 rather than refused.
TEST_F(UpdateDataDirTest, OwnFolderOpenToOthersIsClosed) {
  fs::create_directory(dir_);
  ::chmod(dir_.c_str(), 0777);
  ASSERT_TRUE(update::UpdateDataDir().has_value());
  struct stat st {};
  ASSERT_EQ(::lstat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A symbolic link to a real folder is refused with a reason naming it, and so is a plain file at
// that path.
TEST_F(UpdateDataDirTest, SymlinkOrFileIsRefused) {
  const fs::path elsewhere = sys::TempDir() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, dir_);
  std::string why;
  EXPECT_FALSE(update::UpdateDataDir(&why).has_value());
  EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
  fs::remove(dir_);
  std::ofstream(dir_) << "x";
  EXPECT_FALSE(update::UpdateDataDir().has_value());
}

// Changing the owner needs root, so other users skip this test. Otherwise the folder is given uid
// and gid 65534 and must then be refused with a reason mentioning another user.
TEST_F(UpdateDataDirTest, AnotherUsersFolderIsRefused) {
  fs::create_directory(dir_);
  ::chmod(dir_.c_str(), 0700);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir_.c_str(), 65534, 65534), 0);
  } else {
    GTEST_SKIP() << "needs root to make a folder that belongs to another user";
  }
  std::string why;
  EXPECT_FALSE(update::UpdateDataDir(&why).has_value());
  EXPECT_NE(why.find("another user"), std::string::npos) << why;
}

}  // namespace
