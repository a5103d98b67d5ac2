#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer in build-tsan/ and runs them.
#   scripts/tsan.sh [extra ctest options...]
# e.g. scripts/tsan.sh -R CommandTransport   or   scripts/tsan.sh --repeat until-fail:20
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
run=(ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L threads "$@")
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "${run[@]}"
else
  "${run[@]}"
fi
