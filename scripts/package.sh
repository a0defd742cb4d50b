#!/usr/bin/env bash
# Builds the Debian package zelvoni_<version>_<arch>.deb from a Release build: installed to
# /usr, stripped, its dependencies read from the binaries. Installs what the build needs first.
# Usage: scripts/package.sh [OUTPUT_FOLDER]   (default: the current folder)
#   then:  sudo apt-get install ./zelvoni_*.deb
set -euo pipefail
out=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELVONI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out/.zelvoni-package")
mv "$out"/.zelvoni-package/zelvoni_*.deb "$out"/
rm -rf "$out/.zelvoni-package"
ls "$out"/zelvoni_*.deb
