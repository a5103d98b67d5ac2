#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds an optimised
# tree in build-release/ (prefix /usr, no tests or benchmarks) and writes
# talvo-qm640_VERSION_ARCH.deb into dist/ (or the folder given).
#   scripts/package.sh [OUT_DIR]
# Install it with: sudo apt install ./dist/talvo-qm640_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVO_PACKAGE_BUILD_DIR:-"$root/build-release"}
out=${1:-"$root/dist"}
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTALVO_SANITIZE=OFF -DTALVO_BUILD_TESTS=OFF -DTALVO_BUILD_BENCH=OFF
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$build/cpack.log" 2>&1 ||
  { cat "$build/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/talvo-qm640_*.deb | head -n 1)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
# The libraries the programs link, as dpkg-shlibdeps found them.
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libqt6widgets6 libqt6dbus6 libqt6svg6 "libjsoncpp[0-9]+" "libasound2(t64)?" libudev1 libx11-6 libxi6; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || { echo "Depends lacks $dep" >&2; exit 1; }
done
