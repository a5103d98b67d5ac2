#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: prints nothing and touches nothing when all packages are there;
# runs `apt-get update` only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libjsoncpp-dev libcurl4-openssl-dev libssl-dev libasound2-dev libudev-dev
  libx11-dev libxi-dev libxtst-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  umockdev libumockdev-dev xvfb xauth xdotool dbus dbus-x11 libcpp-httplib-dev
  # packaging checks: desktop entry and AppStream validators, dpkg-shlibdeps
  desktop-file-utils appstream dpkg-dev
  # fonts for the skin
  fonts-dejavu-core fonts-noto-core
  # Chinese glyphs for the Chinese user interface
  fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  # dpkg-query prints "install ok installed" only for fully installed packages
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
