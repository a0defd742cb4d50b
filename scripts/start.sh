#!/usr/bin/env bash
# Installs what is missing, builds Zelvoni and starts its dialog, passing the given arguments on
# (a music folder, --help or --version; Qt's own options such as -platform work too).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/bin/zelvoni "$@"
