#!/usr/bin/env bash
# Times a generation run ordered by artist then title over 10,000 tagged media files against a
# plain loop that only reads the same tags with TagLib. Run by hand, never as a test:
#
#   bench/ordering/run.sh [CACHE_DIR]
#
# The files are made once and kept in CACHE_DIR (default bench/out/ordering), so later runs
# only time. Each figure is the median wall time of REPEATS runs (default 5) with a warm cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=$(realpath -m "${1:-$root/bench/out/ordering}")
count=10000
repeats=${REPEATS:-5}
build="$root/build-bench"
bin="$cache/bin"
music="$cache/music"

mkdir -p "$bin"
log="$cache/build.log"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELVONI_BUILD_TESTS=OFF \
         -DZELVONI_BUILD_GUI=OFF && cmake --build "$build" -j4 --target zelvoni-cli; } >"$log" 2>&1
then
  cat "$log" >&2
  exit 1
fi
cli="$build/bin/zelvoni-cli"

flags=(-std=c++20 -O2 -DBOOST_FILESYSTEM_VERSION=3 -DBOOST_FILESYSTEM_NO_DEPRECATED)
libs=($(pkg-config --cflags --libs taglib) -lboost_filesystem)
for tool in maketagged tagloop; do
  if [ ! -x "$bin/$tool" ] || [ "$root/bench/ordering/$tool.cpp" -nt "$bin/$tool" ]; then
    g++ "${flags[@]}" -o "$bin/$tool" "$root/bench/ordering/$tool.cpp" "${libs[@]}"
  fi
done

if [ "$(cat "$cache/complete" 2>/dev/null)" != "$count" ]; then
  echo "making $count tagged files in $music"
  rm -rf "$music" "$cache/complete"
  "$bin/maketagged" "$root/tests/data/media" "$music" "$count"
  echo "$count" >"$cache/complete"
fi

# median wall time in seconds of running "$@" $repeats times (after one warm-up run)
timeit() {
  local times=() start end
  "$@" >/dev/null
  for _ in $(seq "$repeats"); do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (repeats + 1) / 2 ))p"
}

playlists="$cache/playlists"
run() {
  rm -rf "$playlists"
  "$cli" --no-settings --save-to custom --custom-folder "$playlists" "$@" "$music"
}

loop=$(timeit "$bin/tagloop" "$music")
loop_props=$(timeit "$bin/tagloop" "$music" --properties)
ordered=$(timeit run --order artist --then title)
unordered=$(timeit run --order none --then none)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
secs() { printf '%6.3f s' "$1"; }
echo "files: $(find "$music" -type f | wc -l), median of $repeats runs"
echo "plain tag loop:                        $(secs "$loop")"
echo "plain tag loop with audio properties:  $(secs "$loop_props") ($(ratio "$loop_props" "$loop") x loop)"
echo "run ordered by artist, then title:     $(secs "$ordered") ($(ratio "$ordered" "$loop") x loop)"
echo "run without ordering:                  $(secs "$unordered")"
