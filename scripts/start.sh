#!/usr/bin/env bash
# Installs what is missing, builds Zelvoni and starts its dialog, passing the given arguments on
# (the dialog itself takes none; Qt's own options such as -platform work).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/bin/zelvoni "$@"
