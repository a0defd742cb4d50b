#!/usr/bin/env bash
# Builds the Debian packages zelvoni-cli_<version>_<arch>.deb (the command-line program, no
# desktop needed) and zelvoni_<version>_<arch>.deb (the dialog, which depends on it) from one
# Release build: installed to /usr, hardened and stripped, their dependencies read from the
# binaries. Where rpmbuild is installed (package rpm), the same build also gives
# zelvoni-cli-<version>-1.<arch>.rpm and zelvoni-<version>-1.<arch>.rpm. Installs what the build
# needs first.
# Usage: scripts/package.sh [OUTPUT_FOLDER]   (default: the current folder)
#   then:  sudo apt-get install ./zelvoni-cli_*.deb ./zelvoni_*.deb
#   or, on a server:  sudo apt-get install ./zelvoni-cli_*.deb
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
generators=DEB
if command -v rpmbuild >/dev/null; then
  generators="DEB;RPM"
fi
(cd "$build" && cpack -G "$generators" -B "$out/.zelvoni-package")
mv "$out"/.zelvoni-package/zelvoni*.deb "$out"/
if [[ $generators == *RPM* ]]; then
  mv "$out"/.zelvoni-package/zelvoni*.rpm "$out"/
fi
rm -rf "$out/.zelvoni-package"
ls "$out"/zelvoni*.deb "$out"/zelvoni*.rpm 2>/dev/null
