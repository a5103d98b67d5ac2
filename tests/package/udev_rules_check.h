#pragma once
// A syntax check of udev rules files, strict enough to catch what makes udev
// skip a rule silently (unknown key, operator a key does not take, missing
// quote or comma) and what would make our rules unsafe or ineffective
// (world-writable modes, upper-case hex that never matches sysfs).

#include <map>
#include <set>
#include <string>
#include <vector>

namespace talvo::test {

struct UdevRule {
  int line = 0;
  // Match keys with "==" (KEY or KEY{attr}) and their values.
  std::map<std::string, std::string> matches;
  // Assignments: "KEY op value" as written (op one of = += -= :=).
  std::vector<std::string> assignments;
};

struct UdevRulesFile {
  std::vector<UdevRule> rules;
  std::vector<std::string> errors;  // "line N: reason"
};

UdevRulesFile ParseUdevRules(const std::string& text);

}  // namespace talvo::test
