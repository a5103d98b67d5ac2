#!/usr/bin/env bash
# Installs the built tree into a temporary prefix (cmake --install), checks
# the installed files against the expected list, and starts the installed
# program there with --screenshot: it must find its data in
# PREFIX/share/talvo-qm640 and render what the build tree's program renders.
#   install_prefix_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }

(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
"$src/tests/package/expected_files.sh" "$src" >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "installed files differ from the expected list (- expected, + installed)"

# Nothing world-writable; the programs executable, everything else not.
writable=$(find "$prefix" -perm -o+w ! -type l)
[ -z "$writable" ] || fail "world-writable: $writable"
for p in talvo-qm640 talvo-qm640ctl talvo-devsim; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
done
stray_exec=$(find "$prefix/share" "$prefix/lib" -type f -perm -u+x)
[ -z "$stray_exec" ] || fail "executable data files: $stray_exec"

# The installed program, started from elsewhere, with no hint where its data is.
unset TALVO_DATA_DIR TALVO_VIRTUAL_HID_DIR
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
(cd / && "$prefix/bin/talvo-qm640" --screenshot "$work/installed.png") ||
  fail "the installed program's --screenshot failed"
(cd / && "$build/talvo-qm640" --screenshot "$work/built.png") || fail "the build tree's --screenshot failed"
[ -s "$work/installed.png" ] || fail "no screenshot from the installed program"
cmp -s "$work/installed.png" "$work/built.png" ||
  fail "the installed program renders differently from the build tree's: its data was not found"

# Without its data folder the installed program renders something else: the
# picture above really came from PREFIX/share/talvo-qm640.
mv "$prefix/share/talvo-qm640" "$prefix/share/talvo-qm640.away"
(cd / && "$prefix/bin/talvo-qm640" --screenshot "$work/nodata.png") >/dev/null 2>&1 || true
if [ -f "$work/nodata.png" ] && cmp -s "$work/nodata.png" "$work/installed.png"; then
  fail "the installed program renders the same without PREFIX/share/talvo-qm640: it read its data from elsewhere"
fi
echo "installed $(wc -l <"$work/installed") files; the installed program found its data"
