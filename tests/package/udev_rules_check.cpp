/*
 * Parses udev rules text into rules, each with its == matches and its assignments, and collects
 * "line N: reason" errors instead of stopping at the first one. ParseUdevRules joins
 * backslash-continued lines, then splits each logical line into KEY[{attr}] op "value" terms
 * separated by commas. Each key is checked against KeyOps and TakesAttribute, and each value goes
 * through CheckValue. A term that cannot be parsed drops the whole rule, while lesser errors are
 * recorded and the rule is kept. Errors carry the first physical line of the rule.
 */
#include "udev_rules_check.h"

#include <cctype>
#include <sstream>

namespace talvo::test {
namespace {

// Bit flags, combined with | for keys that both match and assign.
enum Ops : unsigned { kMatch = 1, kAssign = 2 };

// Keys udev knows, and whether they match (== !=), assign (= += -= :=) or both.
unsigned KeyOps(const std::string& key) {
  // Built once on first use. A key not in the map gives 0, which the parser reports as an unknown
  // key.
  static const std::map<std::string, unsigned> keys = {
      {"ACTION", kMatch},   {"DEVPATH", kMatch},   {"KERNEL", kMatch},   {"KERNELS", kMatch},
      {"SUBSYSTEM", kMatch}, {"SUBSYSTEMS", kMatch}, {"DRIVER", kMatch},  {"DRIVERS", kMatch},
      {"ATTRS", kMatch},    {"TAGS", kMatch},      {"TEST", kMatch},     {"PROGRAM", kMatch},
      {"RESULT", kMatch},   {"CONST", kMatch},     {"NAME", kMatch | kAssign},
      {"SYMLINK", kMatch | kAssign}, {"TAG", kMatch | kAssign}, {"ENV", kMatch | kAssign},
      {"ATTR", kMatch | kAssign}, {"SYSCTL", kMatch | kAssign}, {"OWNER", kAssign}, {"GROUP", kAssign},
      {"MODE", kAssign},    {"OPTIONS", kAssign},  {"RUN", kAssign},     {"LABEL", kAssign},
      {"GOTO", kAssign},    {"IMPORT", kAssign},   {"SECLABEL", kAssign},
  };
  const auto it = keys.find(key);
  return it == keys.end() ? 0 : it->second;
}

// Keys that carry a {attribute}. The parser lets RUN and IMPORT go without one.
bool TakesAttribute(const std::string& key) {
  return key == "ATTR" || key == "ATTRS" || key == "ENV" || key == "SYSCTL" || key == "TEST" || key == "CONST" ||
         key == "RUN" || key == "IMPORT" || key == "SECLABEL";
}

// key is the full form with any attribute (e.g. ATTRS{idVendor}). op is not used.
void CheckValue(const std::string& key, const std::string& op, const std::string& value, int line,
                std::vector<std::string>& errors) {
  auto error = [&](const std::string& why) { errors.push_back("line " + std::to_string(line) + ": " + why); };
  if (key == "MODE") {
    unsigned long mode = 0;
    try {
      // Base 8: stoul reads the longest octal prefix and throws only when there is none.
      mode = std::stoul(value, nullptr, 8);
    } catch (...) {
      error("MODE is not an octal number: " + value);
      return;
    }
    // 0002 is the others-write bit. "0666" gives 0666 & 0002 = 2, an error, while "0660" gives 0.
    if (mode & 0002) error("MODE " + value + " makes the node world-writable");
  }
  // One error is pushed per upper-case character, so "320F" gives one and "ABCD" gives four.
  if (key == "ATTRS{idVendor}" || key == "ATTRS{idProduct}" || key == "ATTR{idVendor}" || key == "ATTR{idProduct}") {
    for (char c : value) {
      if (std::isupper(static_cast<unsigned char>(c))) error(key + " \"" + value + "\": sysfs writes hex in lower case");
    }
  }
  (void)op;
}

}  // namespace

UdevRulesFile ParseUdevRules(const std::string& text) {
  UdevRulesFile out;
  std::istringstream in(text);
  std::string physical;
  std::string logical;
  int lineNo = 0;
  int ruleLine = 0;
  while (std::getline(in, physical)) {
    ++lineNo;
    // Set only when a new logical line starts, so a continued rule is reported at its first
    // physical line.
    if (logical.empty()) ruleLine = lineNo;
    // The backslash is dropped and the next line is appended as is; its leading blanks are later
    // skipped as blanks between terms.
    if (!physical.empty() && physical.back() == '\\') {
      logical += physical.substr(0, physical.size() - 1);
      continue;
    }
    logical += physical;
    std::string line;
    // Moves the text out and leaves logical empty for the next rule.
    line.swap(logical);
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;

    auto error = [&](const std::string& why) {
      out.errors.push_back("line " + std::to_string(ruleLine) + ": " + why);
    };
    UdevRule rule;
    rule.line = ruleLine;
    bool ok = true;
    // Each pass parses one KEY op "value" term. The checks that break leave ok false, and the rule
    // is then dropped.
    while (ok && i < line.size()) {
      // KEY
      size_t k = i;
      while (k < line.size() && (std::isupper(static_cast<unsigned char>(line[k])) || line[k] == '_')) ++k;
      std::string key = line.substr(i, k - i);
      if (key.empty()) {
        error("expected a key at \"" + line.substr(i) + "\"");
        ok = false;
        break;
      }
      std::string full = key;
      // The attribute runs to the first '}', and full keeps the braces, e.g. "ATTRS{idVendor}".
      if (k < line.size() && line[k] == '{') {
        const size_t close = line.find('}', k);
        if (close == std::string::npos) {
          error("unterminated {attribute} after " + key);
          ok = false;
          break;
        }
        full = line.substr(i, close + 1 - i);
        if (!TakesAttribute(key)) error(key + " takes no {attribute}");
        k = close + 1;
      } else if (TakesAttribute(key) && key != "RUN" && key != "IMPORT") {
        error(key + " needs an {attribute}");
      }
      const unsigned ops = KeyOps(key);
      // Parsing goes on after an unknown key, so later faults on the same line are reported too.
      if (!ops) error("unknown key " + key);
      // operator
      size_t o = k;
      while (o < line.size() && (line[o] == ' ' || line[o] == '\t')) ++o;
      std::string op;
      // Two-character operators are tried before "=", so that "==" is not read as "=".
      for (const char* candidate : {"==", "!=", "+=", "-=", ":=", "="}) {
        if (line.compare(o, std::char_traits<char>::length(candidate), candidate) == 0) {
          op = candidate;
          break;
        }
      }
      if (op.empty()) {
        error("expected an operator after " + full);
        ok = false;
        break;
      }
      const bool isMatch = op == "==" || op == "!=";
      // Both checks are skipped for unknown keys, which have already been reported.
      if (ops && isMatch && !(ops & kMatch)) error(full + " cannot be matched (" + op + ")");
      if (ops && !isMatch && !(ops & kAssign)) error(full + " cannot be assigned (" + op + ")");
      size_t v = o + op.size();
      while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
      if (v >= line.size() || line[v] != '"') {
        error("the value of " + full + " is not in double quotes");
        ok = false;
        break;
      }
      // The value ends at the next quote; there is no escape for an embedded quote.
      const size_t endQuote = line.find('"', v + 1);
      if (endQuote == std::string::npos) {
        error("unterminated value of " + full);
        ok = false;
        break;
      }
      const std::string value = line.substr(v + 1, endQuote - v - 1);
      CheckValue(full, op, value, ruleLine, out.errors);
      // Only == is kept as a match, and a repeated key overwrites its earlier value. != terms are
      // stored nowhere.
      if (op == "==") rule.matches[full] = value;
      // Kept as written, e.g. TAG+="uaccess".
      if (!isMatch) rule.assignments.push_back(full + op + "\"" + value + "\"");
      // separator
      i = endQuote + 1;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      // The line ending right after a value is the normal end of a rule.
      if (i >= line.size()) break;
      if (line[i] != ',') {
        error("expected ',' after " + full + "=\"" + value + "\"");
        ok = false;
        break;
      }
      ++i;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      // Reported, but ok stays true and the loop ends because i is past the end, so the rule is
      // still kept.
      if (i >= line.size()) error("a rule ends with ','");
    }
    if (ok) out.rules.push_back(std::move(rule));
  }
  // The input ended while a continued line was still being collected.
  if (!logical.empty()) out.errors.push_back("line " + std::to_string(ruleLine) + ": the file ends in a continuation");
  return out;
}

}  // namespace talvo::test
