#include "platform/sys/atomic_file.h"

#include <gtest/gtest.h>

#include "test_env.h"

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheWholeFile) {
  const fs::path f = talvo::test::MakeTempDir("af") / "p.Json";
  ASSERT_TRUE(sys::WriteFileAtomic(f, "first version, rather long"));
  ASSERT_TRUE(sys::WriteFileAtomic(f, "second"));
  EXPECT_EQ(sys::ReadWholeFile(f).value(), "second");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryBehind) {
  const fs::path dir = talvo::test::MakeTempDir("af");
  const fs::path f = dir / "p.Json";
  ASSERT_TRUE(sys::WriteFileAtomic(f, "old contents"));
  sys::SetWriteFailureAfterBytesForTesting(3);
  EXPECT_FALSE(sys::WriteFileAtomic(f, "new contents that will not fit"));
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_EQ(sys::ReadWholeFile(f).value(), "old contents");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, MissingFileReadsAsNothingAndMissingFolderFailsToWrite) {
  const fs::path dir = talvo::test::MakeTempDir("af");
  EXPECT_FALSE(sys::ReadWholeFile(dir / "none").has_value());
  EXPECT_FALSE(sys::WriteFileAtomic(dir / "no" / "such" / "f", "x"));
  ASSERT_TRUE(sys::WriteFileAtomic(dir / "empty", ""));
  EXPECT_EQ(sys::ReadWholeFile(dir / "empty").value(), "");
}
