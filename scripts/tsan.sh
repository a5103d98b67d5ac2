#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer in build-tsan/ and runs them.
#   scripts/tsan.sh [extra ctest options...]
# e.g. scripts/tsan.sh -R CommandTransport   or   scripts/tsan.sh --repeat until-fail:20
# ctest's -R matches test names (Suite.Case), not executables, and every
# thread test is built first. To build and run only some executables, name
# them in TSAN_TARGETS (extra arguments then go to each executable, e.g. a
# --gtest_filter):
#   TSAN_TARGETS="test_same_mode test_device_base" scripts/tsan.sh
#
# Which tests: every test carrying the ctest label "threads", i.e. the tests
# of each executable declared with THREADS in talvo_add_test (tests that
# start threads of their own or drive the program's workers). Configuring
# writes those executables' names to build-tsan/thread_tests.txt; only they
# (and what they link) are built. A race makes the test process exit with
# ThreadSanitizer's code 66, so ctest reports the test as failed and prints
# the report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tsan"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DTALVO_TSAN=ON -DTALVO_SANITIZE=OFF \
    -DTALVO_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
else
  cmake "$build" >/dev/null
fi
mapfile -t targets < <(grep -v '^$' "$build/thread_tests.txt")
if [ -n "${TSAN_TARGETS:-}" ]; then
  read -ra targets <<< "$TSAN_TARGETS"
  for t in "${targets[@]}"; do
    grep -qx "$t" "$build/thread_tests.txt" || { echo "tsan.sh: $t is not a thread test (see $build/thread_tests.txt)" >&2; exit 2; }
  done
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=offscreen
# second_deadlock_stack: both stacks of a lock-order report.
# ignore_noninstrumented_modules: Qt, libdbus, GLib and fontconfig are not
# built with the tool; what they do inside (their own locks, Qt's futex-based
# QMutex) is invisible to it and would read as races.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

cd "$build"
if [ -n "${TSAN_TARGETS:-}" ]; then
  status=0
  for t in "${targets[@]}"; do
    exe=$(find "$build/tests" -type f -name "$t" -perm -u+x | head -n 1)
    echo "== $t"
    if command -v dbus-run-session >/dev/null; then
      dbus-run-session -- "$exe" "$@" || status=1
    else
      "$exe" "$@" || status=1
    fi
  done
  exit "$status"
fi
run=(ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L threads "$@")
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "${run[@]}"
else
  "${run[@]}"
fi
