#!/usr/bin/env bash
# Times reading the tags of 100,000 tagged files in one folder with readFolderTags against
# a bare TagLib loop over the same files with as many threads (tagread_mt.cpp) and with one
# (tagread.cpp), without and with the audio properties. Run by hand, never as a test:
#
#   bench/ordering/prefetch.sh [CACHE_DIR]
#
# PERF_DIR names the folder holding tagread.cpp and tagread_mt.cpp (default ../shared/perf
# beside the project); they are built in a temporary folder, never copied here. The files are
# made once in CACHE_DIR (default bench/out/ordering) and kept. Each figure is the median of
# ROUNDS (default 7) interleaved rounds, warm cache; THREADS (default 8) threads.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=$(realpath -m "${1:-$root/bench/out/ordering}")
perf=$(realpath -m "${PERF_DIR:-$root/../shared/perf}")
rounds=${ROUNDS:-7}
threads=${THREADS:-8}
count=100000
folder="$cache/onefolder/album-000"

tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
taglib=($(pkg-config --cflags --libs taglib))
flags=(-std=c++20 -O2 -pthread -DBOOST_FILESYSTEM_VERSION=3 -DBOOST_FILESYSTEM_NO_DEPRECATED)
g++ "${flags[@]}" -o "$tools/maketagged" "$root/bench/ordering/maketagged.cpp" "${taglib[@]}" \
  -lboost_filesystem
g++ "${flags[@]}" -I"$root" -o "$tools/tagprefetch" "$root/bench/ordering/tagprefetch.cpp" \
  "$root/ordering/tags.cpp" "${taglib[@]}" -lboost_filesystem
g++ "${flags[@]}" -o "$tools/tagread_mt" "$perf/tagread_mt.cpp" "${taglib[@]}"
g++ "${flags[@]}" -o "$tools/tagread" "$perf/tagread.cpp" "${taglib[@]}"

if [ "$(cat "$cache/onefolder.complete" 2>/dev/null)" != "$count" ]; then
  echo "making $count tagged files in $folder"
  rm -rf "$cache/onefolder" "$cache/onefolder.complete"
  "$tools/maketagged" "$root/tests/data/media" "$cache/onefolder" "$count" "$count"
  echo "$count" >"$cache/onefolder.complete"
fi
find "$folder" -type f | sort >"$tools/list"

seconds() { "$@" | awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "s") print $i }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A times
ways=(loop_mt prefetch_mt prefetch_1 loop_1 props_loop_mt props_prefetch_mt)
for _ in $(seq "$rounds"); do
  times[loop_mt]+="$(seconds "$tools/tagread_mt" noprops "$tools/list" "$threads") "
  times[prefetch_mt]+="$(seconds "$tools/tagprefetch" "$folder" "$threads") "
  times[prefetch_1]+="$(seconds "$tools/tagprefetch" "$folder" 1) "
  times[loop_1]+="$(seconds "$tools/tagread" noprops "$tools/list") "
  times[props_loop_mt]+="$(seconds "$tools/tagread_mt" props "$tools/list" "$threads") "
  times[props_prefetch_mt]+="$(seconds "$tools/tagprefetch" "$folder" "$threads" duration) "
done
m() { printf '%s\n' ${times[$1]} | median; }
echo "files: $(wc -l <"$tools/list") in one folder; cores: $(nproc); median of $rounds rounds"
printf 'tag only:  tagread_mt %d threads %.3f s; prefetch %d threads %.3f s (%.2f x); prefetch 1 thread %.3f s; tagread %.3f s\n' \
  "$threads" "$(m loop_mt)" "$threads" "$(m prefetch_mt)" \
  "$(awk "BEGIN { print $(m prefetch_mt) / $(m loop_mt) }")" "$(m prefetch_1)" "$(m loop_1)"
printf 'duration:  tagread_mt props %d threads %.3f s; prefetch with duration %d threads %.3f s (%.2f x)\n' \
  "$threads" "$(m props_loop_mt)" "$threads" "$(m props_prefetch_mt)" \
  "$(awk "BEGIN { print $(m props_prefetch_mt) / $(m props_loop_mt) }")"
