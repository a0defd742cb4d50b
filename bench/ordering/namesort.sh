#!/usr/bin/env bash
# Times sorting 1,000,000 names of one folder in listing order and in natural order, by the
# comparisons and by keys made once per name (bench/ordering/namesort.cpp). Run by hand, never
# as a test:
#
#   bench/ordering/namesort.sh [COUNT [ROUNDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin="$root/bench/out/ordering/bin"
mkdir -p "$bin"
g++ -std=c++20 -O2 -I"$root" -o "$bin/namesort" "$root/bench/ordering/namesort.cpp" \
  "$root/platform/listingorder.cpp" "$root/platform/naturalorder.cpp"
"$bin/namesort" "$@"
