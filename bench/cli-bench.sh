#!/usr/bin/env bash
# Times zelvoni-cli on a synthetic library of 10,000 folders with 10 files each, against
# `find LIBRARY -type f` on the same tree, and reports peak memory. Run by hand:
#
#   bench/cli-bench.sh [LIBRARY]
#
# LIBRARY is created when it does not exist (and kept); without it a temporary library is made
# and removed afterwards. ZELVONI_CLI names the executable (default: build/bin/zelvoni-cli).
# Targets: recurse off at most 3x find; peak memory with recurse on under 100 MB.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${ZELVONI_CLI:-build/bin/zelvoni-cli}
[[ -x $cli ]] || { echo "cli-bench: no executable at $cli (build first, or set ZELVONI_CLI)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "cli-bench: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }
runs=${BENCH_RUNS:-3}

if [[ $# -ge 1 ]]; then
  library=$1
else
  library=$(mktemp -d "${TMPDIR:-/tmp}/zelvoni-bench.XXXXXX")
  trap 'rm -rf "$library"' EXIT
fi

# 100 artists with 100 albums of 10 tracks each: 10,000 folders holding 100,000 files.
if [[ ! -e $library/artist00/album00/track01.mp3 ]]; then
  echo "Building the library in $library ..."
  for a in $(seq -w 0 99); do
    for b in $(seq -w 0 99); do
      echo "$library/artist$a/album$b"
    done
  done | xargs -d '\n' mkdir -p
  for a in $(seq -w 0 99); do
    for b in $(seq -w 0 99); do
      for t in $(seq -w 1 10); do
        echo "$library/artist$a/album$b/track$t.mp3"
      done
    done
  done | xargs -d '\n' touch
fi

# Each run starts without playlists, so every run does the same work.
remove_playlists() { find "$library" -type f -name '*.m3u' -delete; }

# Prints "SECONDS KILOBYTES" of the best (fastest) of $runs runs of the command: wall-clock
# seconds, and the peak resident memory that /usr/bin/time reports.
measure() {
  local best_time="" best_mem="" memfile start end t
  memfile=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    remove_playlists
    start=$EPOCHREALTIME
    /usr/bin/time -o "$memfile" -f '%M' "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    t=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    if [[ -z $best_time ]] || awk -v a="$t" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then
      best_time=$t
      best_mem=$(tail -1 "$memfile")
    fi
  done
  rm -f "$memfile"
  echo "$best_time $best_mem"
}

cli_run() { "$cli" --no-settings --save-to individual "$@" "$library"; }

# Warm the cache: one run of each first.
remove_playlists
find "$library" -type f >/dev/null
cli_run --no-recurse >/dev/null
cli_run --recurse >/dev/null

read -r find_time find_mem < <(measure find "$library" -type f)
read -r off_time off_mem < <(measure "$cli" --no-settings --save-to individual --no-recurse "$library")
read -r on_time on_mem < <(measure "$cli" --no-settings --save-to individual --recurse "$library")
remove_playlists

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

printf '%-26s %8s %8s %10s\n' "run (best of $runs)" seconds "x find" "peak MB"
printf '%-26s %8s %8s %10s\n' "find -type f" "$find_time" 1.0 "$(mb "$find_mem")"
printf '%-26s %8s %8s %10s\n' "zelvoni-cli --no-recurse" "$off_time" "$(ratio "$off_time" "$find_time")" "$(mb "$off_mem")"
printf '%-26s %8s %8s %10s\n' "zelvoni-cli --recurse" "$on_time" "$(ratio "$on_time" "$find_time")" "$(mb "$on_mem")"

status=0
if awk -v a="$off_time" -v b="$find_time" 'BEGIN { exit !(a > 3 * b) }'; then
  echo "MISSED: recurse off takes more than 3x find"
  status=1
fi
if (( on_mem >= 100 * 1024 )); then
  echo "MISSED: peak memory with recurse on is not under 100 MB"
  status=1
fi
(( status == 0 )) && echo "Targets met."
exit $status
