#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-test/, and runs every test. Tests run
# offscreen, on a private session bus and with a private runtime folder;
# each test process also gets its own temporary home.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
"$root/scripts/build.sh" "$build" -DTALVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp"

cd "$build"
# A test that fails is run again (up to three runs in all) before it counts as
# failed: the hot-plug test under umockdev has missed a removal announcement
# now and then on a loaded machine. A test that passes only on a rerun still
# shows its first failure in the output.
run=(ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --repeat until-pass:3 "$@")
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "${run[@]}"
else
  "${run[@]}"
fi
