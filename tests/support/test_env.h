#pragma once
// Per-process test home. InstallTestHome() makes a fresh temporary folder and
// points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR into
// it before any test runs; the folder is removed when the process ends.

#include <filesystem>
#include <string>

namespace talvo::test {

void InstallTestHome();
void RemoveTestHome();

// The temporary home of this process.
const std::filesystem::path& TestHome();

// A new, empty folder inside the test home (unique per call).
std::filesystem::path MakeTempDir(const std::string& tag = "t");

// Source folder of the tests (fixtures live beside the tests that use them).
std::filesystem::path TestSourceDir();

}  // namespace talvo::test
