#pragma once
// Whole-file reads and crash-safe replacement of files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over path. A crash, a full disk or a kill at any point leaves
// either the old file or the new one, never a truncated one. False on any
// failure (the old file is then untouched and the temporary file removed).
// A replaced file keeps its permission bits; a new one gets 0666 less the
// process's umask, as any file the user's programs create.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// For tests: when set, WriteFileAtomic fails after writing this many bytes of
// the temporary file, as a full disk would. Negative switches it off.
void SetWriteFailureAfterBytesForTesting(long long bytes);
// For tests: when set, flushing the temporary file to disk fails (EIO).
void SetSyncFailureForTesting(bool fail);

}  // namespace sys
