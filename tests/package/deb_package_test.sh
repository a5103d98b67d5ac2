#!/usr/bin/env bash
# Builds the Debian package from the already built tree (cpack builds
# nothing; TALVO_DEB_QUICK: no compression, stripping or dpkg-shlibdeps, so it
# stays quick), checks its control fields and its file list, then installs
# and removes it with dpkg in a private root (dpkg --root: a database of its
# own, the machine's untouched). scripts/package.sh checks the libraries
# dpkg-shlibdeps adds to Depends in the optimised build.
#   deb_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

TALVO_DEB_QUICK=1 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$work"/out/talvo-qm640_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one talvo-qm640_*.deb, got: ${debs[*]}"
deb=${debs[0]}

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = talvo-qm640 ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for dep in qt6-qpa-plugins libqt6svg6; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
grep -qE '^set\(CPACK_DEBIAN_PACKAGE_SHLIBDEPS "ON"\)' "$build/CPackConfig.cmake" ||
  fail "the package does not take its library dependencies from dpkg-shlibdeps"
grep -q "qt6-wayland" <<<"$(field Recommends)" || fail "Recommends lacks qt6-wayland: $(field Recommends)"

# Files: exactly the installation's, under /usr.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/contents"
"$src/tests/package/expected_files.sh" "$src" >"$work/expected"
diff -u "$work/expected" "$work/contents" || fail "package contents differ from the expected list (- expected, + package)"
dpkg-deb --contents "$deb" | awk '{print $1, $6}' | grep -E '^.{7}w' && fail "world-writable entries in the package"
dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 !~ /^-rwxr-xr-x/ {print}' | grep . &&
  fail "programs in usr/bin are not mode 0755"

# Install and remove in a private root. Dependencies are the machine's
# business, not this root's.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --force-depends --force-not-root --log=/dev/null "$@"; }
dpkg_root -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }
dpkg_root -s talvo-qm640 | grep -q '^Status: install ok installed' || fail "not installed after dpkg -i"
for f in usr/bin/talvo-qm640 usr/lib/udev/rules.d/70-talvo-qm640.rules usr/share/talvo-qm640/skin/res.xml \
         usr/share/applications/talvo-qm640.desktop usr/share/metainfo/org.talvo.qm640.metainfo.xml; do
  [ -f "$root/$f" ] || fail "$f missing after dpkg -i"
done
dpkg_root -r talvo-qm640 >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r failed"; }
dpkg_root -s talvo-qm640 >/dev/null 2>&1 && ! dpkg_root -s talvo-qm640 | grep -q '^Status: deinstall ok config-files$' &&
  fail "still installed after dpkg -r"
left=$(cd "$root" && find usr -type f 2>/dev/null || true)
[ -z "$left" ] || fail "files left behind by dpkg -r: $left"
[ ! -e "$root/usr/share/talvo-qm640" ] || fail "usr/share/talvo-qm640 left behind by dpkg -r"
echo "$(basename "$deb"): $(wc -l <"$work/contents") files; installs and removes cleanly"
