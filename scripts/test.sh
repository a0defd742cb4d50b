#!/usr/bin/env bash
# Installs what is missing, builds Zelvoni twice (a normal build and one with AddressSanitizer and
# UndefinedBehaviorSanitizer), warnings counting as errors, and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DZELVONI_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs")
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Leaks fail a test like any other error of the sanitizers.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZELVONI_SANITIZE=ON
