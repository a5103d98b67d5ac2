/*
 * Tests atomic whole-file writes and reads. A write either replaces the file's contents entirely
 * or, if the write or flush fails, leaves the old file and no temporary beside it. Failures come
 * from two process-wide testing switches, each turned back off right after the one call it
 * targets. ReadWholeFile gives an empty optional for a missing file. New files take their mode
 * from the umask, and replaced files keep theirs.
 */
#include "platform/sys/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "test_env.h"

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheWholeFile) {
  const fs::path f = talvo::test::MakeTempDir("af") / "p.Json";
  ASSERT_TRUE(sys::WriteFileAtomic(f, "first version, rather long"));
  // The second text is shorter, so a leftover tail of the first text would show in the read if the
  // old file were overwritten in place.
  ASSERT_TRUE(sys::WriteFileAtomic(f, "second"));
  EXPECT_EQ(sys::ReadWholeFile(f).value(), "second");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryBehind) {
  const fs::path dir = talvo::test::MakeTempDir("af");
  const fs::path f = dir / "p.Json";
  ASSERT_TRUE(sys::WriteFileAtomic(f, "old contents"));
  // The next write fails once 3 bytes are out; -1 below turns the injection off again.
  sys::SetWriteFailureAfterBytesForTesting(3);
  EXPECT_FALSE(sys::WriteFileAtomic(f, "new contents that will not fit"));
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_EQ(sys::ReadWholeFile(f).value(), "old contents");
  // Counting the folder's entries shows the temporary was removed, since only the target may
  // remain.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, MissingFileReadsAsNothingAndMissingFolderFailsToWrite) {
  const fs::path dir = talvo::test::MakeTempDir("af");
  EXPECT_FALSE(sys::ReadWholeFile(dir / "none").has_value());
  EXPECT_FALSE(sys::WriteFileAtomic(dir / "no" / "such" / "f", "x"));
  // An empty text still makes a file, which reads back as an empty string rather than as nothing.
  ASSERT_TRUE(sys::WriteFileAtomic(dir / "empty", ""));
  EXPECT_EQ(sys::ReadWholeFile(dir / "empty").value(), "");
}

TEST(AtomicFile, AFailedFlushToDiskReturnsFalseAndKeepsTheOldFile) {
  const fs::path dir = talvo::test::MakeTempDir("af");
  const fs::path f = dir / "p.Json";
  ASSERT_TRUE(sys::WriteFileAtomic(f, "old contents"));
  sys::SetSyncFailureForTesting(true);
  const bool written = sys::WriteFileAtomic(f, "new contents");
  sys::SetSyncFailureForTesting(false);
  EXPECT_FALSE(written);
  EXPECT_EQ(sys::ReadWholeFile(f).value(), "old contents");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary left behind
}

TEST(AtomicFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  const fs::path dir = talvo::test::MakeTempDir("af");
  struct Case {
    mode_t umask;
    fs::perms expected;
  };
  // Expected modes are 0666 masked by each umask: 022 gives 0644, 077 gives 0600 and 007 gives
  // 0660.
  const fs::perms rw_r_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms rw_rw = rw | fs::perms::group_read | fs::perms::group_write;
  // umask returns the previous mask, which is kept here and restored at the end.
  const mode_t saved = ::umask(022);
  int n = 0;
  for (const Case& c : {Case{022, rw_r_r}, Case{077, rw}, Case{007, rw_rw}}) {
    ::umask(c.umask);
    const fs::path f = dir / ("new" + std::to_string(n++));
    ASSERT_TRUE(sys::WriteFileAtomic(f, "x"));
    EXPECT_EQ(fs::status(f).permissions(), c.expected) << std::oct << c.umask;
  }
  // A file the user made private (or opened to the group) stays so, whatever the umask.
  ::umask(022);
  const fs::path kept = dir / "kept";
  ASSERT_TRUE(sys::WriteFileAtomic(kept, "one"));
  // 0640 is set by hand; a rewrite under umask 022 would give 0644 if the mode were not carried
  // over.
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(sys::WriteFileAtomic(kept, "two"));
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(sys::ReadWholeFile(kept).value(), "two");
  ::umask(saved);
}
