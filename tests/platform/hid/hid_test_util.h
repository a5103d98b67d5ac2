#pragma once
// Fixture loading shared by the HID tests.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hid/report_descriptor.h"
#include "test_env.h"

namespace talvo::test {

// A descriptor fixture: hex bytes, lines starting with '#' are comments (origin).
inline std::vector<uint8_t> LoadDescriptorFixture(const std::string& name) {
  std::ifstream in(TestSourceDir() / "platform/hid/fixtures" / name);
  std::string line, hex;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') hex += line + " ";
  }
  auto bytes = hid::ParseHexBytes(hex);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

}  // namespace talvo::test
