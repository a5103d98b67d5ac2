// The udev rules shipped in data/linux: they parse, they grant access only
// through the seat's uaccess tag (nothing world-writable), they run before
// the tag is acted on, and the hidraw rule covers exactly the USB identities
// the program drives.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "device_link/interface_table.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/paths.h"
#include "udev_rules_check.h"

namespace fs = std::filesystem;

namespace {

using talvo::test::ParseUdevRules;
using talvo::test::UdevRulesFile;

fs::path RulesDir() { return sys::DataDir() / "linux"; }

UdevRulesFile Load(const char* name) {
  const auto text = sys::ReadWholeFile(RulesDir() / name);
  EXPECT_TRUE(text) << name;
  return ParseUdevRules(text.value_or(""));
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += e + "\n";
  return s;
}

std::vector<std::string> Alternatives(const std::string& value) {
  std::vector<std::string> out;
  std::stringstream s(value);
  for (std::string part; std::getline(s, part, '|');) out.push_back(part);
  return out;
}

TEST(UdevRules, ShippedFilesParseWithoutFault) {
  for (const char* name : {"70-talvo-qm640.rules", "71-talvo-qm640-input.rules"}) {
    const UdevRulesFile f = Load(name);
    EXPECT_TRUE(f.errors.empty()) << name << ":\n" << Joined(f.errors);
    EXPECT_FALSE(f.rules.empty()) << name;
    for (const auto& rule : f.rules) {
      // Access comes from the seat: uaccess and nothing that widens modes or groups.
      bool uaccess = false;
      for (const std::string& a : rule.assignments) {
        uaccess = uaccess || a == "TAG+=\"uaccess\"";
        EXPECT_NE(a.rfind("MODE", 0), 0u) << name << " line " << rule.line << ": " << a;
        EXPECT_NE(a.rfind("GROUP", 0), 0u) << name << " line " << rule.line << ": " << a;
      }
      EXPECT_TRUE(uaccess) << name << " line " << rule.line;
    }
  }
}

// The seat's rule that turns the uaccess tag into an ACL is 73-seat-late:
// a tag added by a later file would never take effect.
TEST(UdevRules, FilesRunBeforeTheSeatAppliesTheTag) {
  for (const auto& entry : fs::directory_iterator(RulesDir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".rules") continue;
    EXPECT_LT(std::stoi(name.substr(0, name.find('-'))), 73) << name;
  }
}

TEST(UdevRules, HidrawRuleCoversExactlyTheDrivenIdentities) {
  std::set<std::pair<std::string, std::string>> driven;
  for (const devlink::InterfaceEntry& row : devlink::InterfaceTable()) {
    if (row.vendorId == 0 && row.productId == 0) continue;  // never matches
    char vid[8];
    char pid[8];
    std::snprintf(vid, sizeof vid, "%04x", row.vendorId);
    std::snprintf(pid, sizeof pid, "%04x", row.productId);
    driven.insert({vid, pid});
  }
  ASSERT_EQ(driven.size(), 5u);  // mouse by cable and receiver, keyboard receiver, pad, headset

  std::set<std::pair<std::string, std::string>> granted;
  for (const auto& rule : Load("70-talvo-qm640.rules").rules) {
    EXPECT_EQ(rule.matches.count("SUBSYSTEM") ? rule.matches.at("SUBSYSTEM") : "", "hidraw") << rule.line;
    EXPECT_EQ(rule.matches.count("KERNEL") ? rule.matches.at("KERNEL") : "", "hidraw*") << rule.line;
    ASSERT_TRUE(rule.matches.count("ATTRS{idVendor}") && rule.matches.count("ATTRS{idProduct}")) << rule.line;
    for (const std::string& v : Alternatives(rule.matches.at("ATTRS{idVendor}"))) {
      for (const std::string& p : Alternatives(rule.matches.at("ATTRS{idProduct}"))) granted.insert({v, p});
    }
  }
  EXPECT_EQ(granted, driven);
}

TEST(UdevRules, CheckerRefusesFaultyRules) {
  struct Case {
    const char* rule;
    const char* reason;
  };
  const Case cases[] = {
      {"KERNEL==\"hidraw*\", MODE=\"0666\"", "world-writable"},
      {"KERNEL==\"hidraw*\", MODE=\"0662\"", "world-writable"},
      {"KERNEL==\"hidraw*\" TAG+=\"uaccess\"", "expected ','"},
      {"KERNEL==hidraw*, TAG+=\"uaccess\"", "not in double quotes"},
      {"TAG+=\"uaccess\", KERNEL==\"hidraw*", "unterminated value"},
      {"KERNAL==\"hidraw*\", TAG+=\"uaccess\"", "unknown key KERNAL"},
      {"KERNEL=\"hidraw*\", TAG+=\"uaccess\"", "cannot be assigned"},
      {"SUBSYSTEM==\"hidraw\", MODE==\"0660\"", "cannot be matched"},
      {"ATTRS{idVendor}==\"320F\", TAG+=\"uaccess\"", "lower case"},
      {"ATTRS==\"320f\", TAG+=\"uaccess\"", "needs an {attribute}"},
      {"KERNEL{x}==\"hidraw*\", TAG+=\"uaccess\"", "takes no {attribute}"},
      {"KERNEL==\"hidraw*\", TAG+=\"uaccess\",", "ends with ','"},
      {"KERNEL==\"hidraw*\", \\", "continuation"},
  };
  for (const Case& c : cases) {
    const UdevRulesFile f = ParseUdevRules(std::string(c.rule) + "\n");
    ASSERT_FALSE(f.errors.empty()) << c.rule;
    EXPECT_NE(Joined(f.errors).find(c.reason), std::string::npos) << c.rule << " -> " << Joined(f.errors);
  }
  // And takes what is right, continuation lines included.
  const UdevRulesFile good = ParseUdevRules(
      "# comment\n\nKERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", \\\n  ATTRS{idVendor}==\"320f\", TAG+=\"uaccess\"\n");
  EXPECT_TRUE(good.errors.empty()) << Joined(good.errors);
  ASSERT_EQ(good.rules.size(), 1u);
  EXPECT_EQ(good.rules[0].line, 3);
  EXPECT_EQ(good.rules[0].matches.at("ATTRS{idVendor}"), "320f");
}

}  // namespace
