// Replays the fuzz target's seed corpus and every input that once made it
// fail, so a fixed crash stays fixed in ordinary test runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "test_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ReportDescriptorFuzz, ReplaysCorpusAndRegressions) {
  namespace fs = std::filesystem;
  int replayed = 0;
  for (const char* sub : {"corpus", "regressions"}) {
    const fs::path dir = talvo::test::TestSourceDir() / "platform/hid/fuzz" / sub;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename() == "README") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(data.data(), data.size());
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 4);
}

}  // namespace
