#!/usr/bin/env bash
# Builds the Debian package zelvoni_<version>_<arch>.deb from a Release build: installed to
# /usr, hardened and stripped, its dependencies read from the binaries. Installs what the build
# needs first.
# Usage: scripts/package.sh [OUTPUT_FOLDER]   (default: the current folder)
#   then:  sudo apt-get install ./zelvoni_*.deb
set -euo pipefail
out=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build-package
# The flags every Debian package is built with: its optimisation level, and the hardening of
# stack protector, fortified C library calls, position-independent code and relocations made
# read-only at start. The Release type adds only NDEBUG, so that Debian's -O2 is the level. Any
# warning fails the build.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DZELVONI_BUILD_TESTS=OFF -DZELVONI_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out/.zelvoni-package")
mv "$out"/.zelvoni-package/zelvoni_*.deb "$out"/
rm -rf "$out/.zelvoni-package"
ls "$out"/zelvoni_*.deb
