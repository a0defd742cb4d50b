#!/usr/bin/env bash
# Times zelvoni-cli against the syscall floor (floor2.c, the least work a run can do) on a
# library of 10,000 folders with 10 files each, warm cache, and measures peak memory on a
# library ten times larger. Run by hand, never as a test:
#
#   bench/engine/run.sh [speed|memory|tags|extinf|unchanged|all] [CACHE_DIR]
#
# "tags" times a run over 10,000 tagged MP3 files in 1,000 folders ordered by artist, then
# title, against a TagLib loop reading the same tags with 8 threads (tagread_mt.cpp) and the bare
# single-threaded loop (tagread.cpp).
#
# "extinf" times runs with #EXTINF lines over the same files (their tags and lengths read in one
# open each) against the same run ordered by title, which reads the same files for their tags
# alone: --extinf in listing order, and --extinf ordered by title.
#
# PERF_DIR names the folder holding floor2.c, tagread.cpp and tagread_mt.cpp (default
# ../shared/perf beside the project); they are built in a temporary folder, never copied here.
# Beside floor2 itself the script builds "floor2 atomic": the same program changed, while it is
# built, to create each playlist as zelvoni-cli must (an unnamed file written, then linked in
# under its name), the floor of a run that never shows a partial playlist. The libraries are
# made once in CACHE_DIR (default bench/out/engine) and kept. Each speed figure is the median of
# PAIRS (default 7) rounds of runs, the floors and zelvoni-cli one after the other, the playlists
# of the previous run removed before each (left in place for the runs that delete them).
#
# "unchanged" runs over the 10,000 folders with nothing changed: --delete-previous
# --keep-unchanged against the same run with --rewrite-all, on one thread and default threads,
# the ratio of each to `find MUSIC -type f | wc -l`, and, from strace, how many files each run
# creates, links in, deletes and writes; then the same counts when one folder got a file.
# Between the runs the playlists are dated an hour back, as a day's playlists are, so that the
# kept run finds them settled.
#
# BASELINE names another zelvoni-cli (an earlier build) to time in the same rounds: each line
# then adds its median time, the median of the per-round ratios of this build to it, and the
# spread of those ratios (lowest and highest), which is the noise of the comparison.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:-all}
cache=$(realpath -m "${2:-$root/bench/out/engine}")
pairs=${PAIRS:-7}
perf=$(realpath -m "${PERF_DIR:-$root/../shared/perf}")
build="$root/build-bench"

mkdir -p "$cache"
log="$cache/build.log"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELVONI_BUILD_TESTS=OFF \
         -DZELVONI_BUILD_GUI=OFF && cmake --build "$build" -j4 --target zelvoni-cli; } >"$log" 2>&1
then
  cat "$log" >&2
  exit 1
fi
cli="$build/bin/zelvoni-cli"
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
gcc -O2 -pthread -o "$tools/floor2" "$perf/floor2.c"
# floor2 atomic: exclusive creation becomes an unnamed file in the folder, written, then linked
# in under the name (through its descriptor, or its /proc entry without the right to do so).
cat >"$tools/atomic_create.h" <<'EOF'
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
static int atomic_create(int dfd, const char *name, const char *data, size_t len) {
  int fd = openat(dfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  int linked = -1;
  if (write(fd, data, len) == (ssize_t)len) {
    linked = linkat(fd, "", dfd, name, AT_EMPTY_PATH);
    if (linked != 0 && errno == ENOENT) {
      char self[64];
      snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
      linked = linkat(AT_FDCWD, self, dfd, name, AT_SYMLINK_FOLLOW);
    }
  }
  if (linked != 0) { int e = errno; close(fd); errno = e; return -1; }
  return fd;
}
EOF
sed -e 's/int fd = openat(dfd, fname, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);/int fd = atomic_create(dfd, fname, data, len);/' \
    -e 's/if (write(fd, data, len) == (ssize_t)len) { n_lists++/if (1) { n_lists++/' \
    "$perf/floor2.c" >"$tools/floor2-atomic.c"
if [[ $(grep -c 'atomic_create\|if (1) { n_lists++' "$tools/floor2-atomic.c") != 2 ]]; then
  echo "floor2.c is not as expected: floor2 atomic could not be made" >&2
  exit 1
fi
gcc -O2 -pthread -include "$tools/atomic_create.h" -o "$tools/floor2-atomic" "$tools/floor2-atomic.c"
taglib=($(pkg-config --cflags --libs taglib))

# make_library DIR ARTISTS ALBUMS: ARTISTS x ALBUMS folders of 10 empty .mp3 files each.
make_library() {
  local dir=$1 artists=$2 albums=$3
  [[ -e $dir/complete ]] && return
  echo "making $dir ($artists x $albums folders of 10 files)" >&2
  rm -rf "$dir"
  mkdir -p "$dir/music"
  (cd "$dir/music" && for a in $(seq -f %04g 1 "$artists"); do
     for b in $(seq -f %03g 1 "$albums"); do
       mkdir -p "a$a/b$b" && touch "a$a/b$b/"t{0..9}.mp3
     done
   done)
  touch "$dir/complete"
}

clean() { find "$1" -name '*.m3u8' -delete; }

seconds() { # runs the command, prints its wall time in seconds
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk "BEGIN { print $EPOCHREALTIME - $start }"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# compare LABEL KEEP "FLOOR ARGS" "CLI ARGS": median times of PAIRS rounds, and the median
# ratios of zelvoni-cli to floor2 and to floor2 atomic.
compare() {
  local label=$1 keep=$2 floorArgs=$3 cliArgs=$4 music="$cache/small/music"
  local f a z b floors=() atomics=() clis=() ratios=() atomicRatios=() bases=() baseRatios=()
  clean "$music"
  if [[ $keep == keep ]]; then "$tools/floor2" $floorArgs "$music" >/dev/null; fi
  for _ in $(seq "$pairs"); do
    [[ $keep == keep ]] || clean "$music"
    f=$(seconds "$tools/floor2" $floorArgs "$music")
    [[ $keep == keep ]] || clean "$music"
    a=$(seconds "$tools/floor2-atomic" $floorArgs "$music")
    [[ $keep == keep ]] || clean "$music"
    z=$(seconds "$cli" --no-settings --save-to individual --format utf8 --prefix '~' --quiet \
          $cliArgs "$music")
    if [[ -n ${BASELINE:-} ]]; then
      [[ $keep == keep ]] || clean "$music"
      b=$(seconds "$BASELINE" --no-settings --save-to individual --format utf8 --prefix '~' \
            --quiet $cliArgs "$music")
      bases+=("$b"); baseRatios+=("$(awk "BEGIN { print $z / $b }")")
    fi
    floors+=("$f"); atomics+=("$a"); clis+=("$z")
    ratios+=("$(awk "BEGIN { print $z / $f }")"); atomicRatios+=("$(awk "BEGIN { print $z / $a }")")
  done
  printf '%-34s floor2 %s %6.3f s   atomic %6.3f s   zelvoni-cli %s %6.3f s   ratio %.2f (atomic %.2f)\n' \
    "$label" "$floorArgs" "$(printf '%s\n' "${floors[@]}" | median)" \
    "$(printf '%s\n' "${atomics[@]}" | median)" "$cliArgs" \
    "$(printf '%s\n' "${clis[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(printf '%s\n' "${atomicRatios[@]}" | median)"
  if [[ -n ${BASELINE:-} ]]; then
    printf '%-34s baseline %6.3f s   this/baseline %.3f (rounds %.3f to %.3f)\n' "" \
      "$(printf '%s\n' "${bases[@]}" | median)" "$(printf '%s\n' "${baseRatios[@]}" | median)" \
      "$(printf '%s\n' "${baseRatios[@]}" | sort -g | head -1)" \
      "$(printf '%s\n' "${baseRatios[@]}" | sort -g | tail -1)"
  fi
  clean "$music"
}

# unchanged_counts LABEL ARGS...: what zelvoni-cli ARGS does to files, from strace: files
# created (unnamed or hidden), names linked in or renamed, names deleted, writes to files.
unchanged_counts() {
  local label=$1; shift
  local trace="$tools/trace"
  strace -f -qq -o "$trace" -e trace=openat,linkat,renameat2,unlinkat,write "$@" >/dev/null
  printf '%-40s created %d, linked %d, deleted %d, written %d\n' "$label" \
    "$(grep -cE 'openat\(.*(O_TMPFILE|O_CREAT)' "$trace")" \
    "$(grep -cE '(linkat|renameat2)\(' "$trace")" \
    "$(grep -cE 'unlinkat\(' "$trace")" \
    "$(grep -E 'write\(' "$trace" | grep -cvE 'write\([12],')"
}

age() { find "$1" -name '*.m3u8' -exec touch -d '-1 hour' {} +; }

echo "cores: $(nproc); pairs: $pairs"
if [[ $what == speed || $what == all ]]; then
  make_library "$cache/small" 100 100
  find "$cache/small/music" -type f >/dev/null # warm the cache
  compare "plain, one thread" fresh "-t 1" "--jobs 1"
  compare "subfolders included, one thread" fresh "-t 1 -r" "--jobs 1 --recurse"
  compare "delete previous, one thread" keep "-t 1 -d" "--jobs 1 --delete-previous"
  compare "plain, default threads vs 8" fresh "-t 8" ""
  compare "plain, default threads vs 1" fresh "-t 1" ""
  compare "subfolders, default threads vs 8" fresh "-t 8 -r" "--recurse"
  compare "delete previous, default threads vs 8" keep "-t 8 -d" "--delete-previous"
fi
if [[ $what == unchanged || $what == all ]]; then
  make_library "$cache/small" 100 100
  music="$cache/small/music"
  clean "$music"
  run=("$cli" --no-settings --save-to individual --format utf8 --prefix '~' --quiet --delete-previous)
  "${run[@]}" "$music"
  files=$(seconds sh -c "find '$music' -type f | wc -l")
  for jobs in 1 0; do
    keeps=() rewrites=() ratios=() finds=()
    for _ in $(seq "$pairs"); do
      age "$music"
      keeps+=("$(seconds "${run[@]}" --keep-unchanged --jobs "$jobs" "$music")")
      rewrites+=("$(seconds "${run[@]}" --rewrite-all --jobs "$jobs" "$music")")
      finds+=("$(seconds sh -c "find '$music' -type f | wc -l")")
      ratios+=("$(awk "BEGIN { print ${keeps[-1]} / ${rewrites[-1]} }")")
    done
    k=$(printf '%s\n' "${keeps[@]}" | median); r=$(printf '%s\n' "${rewrites[@]}" | median)
    f=$(printf '%s\n' "${finds[@]}" | median)
    label=$([[ $jobs == 1 ]] && echo "one thread" || echo "default threads")
    printf 'unchanged, %-16s keep-unchanged %6.3f s   rewrite-all %6.3f s   keep/rewrite %.3f (rounds %.3f to %.3f)   keep/find %.2f (find | wc -l %.3f s)\n' \
      "$label:" "$k" "$r" "$(printf '%s\n' "${ratios[@]}" | median)" \
      "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
      "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)" "$(awk "BEGIN { print $k / $f }")" "$f"
  done
  age "$music"
  unchanged_counts "strace, keep-unchanged, nothing changed:" "${run[@]}" --keep-unchanged --jobs 1 "$music"
  unchanged_counts "strace, rewrite-all, nothing changed:" "${run[@]}" --rewrite-all --jobs 1 "$music"
  age "$music"
  touch "$music/a0050/b050/t10.mp3"
  unchanged_counts "strace, keep-unchanged, one folder changed:" "${run[@]}" --keep-unchanged --jobs 1 "$music"
  rm "$music/a0050/b050/t10.mp3"
  clean "$music"
fi
# make_tagged: 10,000 tagged MP3 files in 1,000 folders, made once in the cache.
tagged="$cache/tagged"
make_tagged() {
  if [[ ! -e $tagged/complete ]]; then
    rm -rf "$tagged"
    g++ -std=c++20 -O2 -DBOOST_FILESYSTEM_VERSION=3 -o "$tools/maketagged" \
      "$root/bench/ordering/maketagged.cpp" "${taglib[@]}" -lboost_filesystem
    "$tools/maketagged" "$root/tests/data/media" "$tagged/music" 10000 10 mp3
    touch "$tagged/complete"
  fi
}
if [[ $what == tags || $what == all ]]; then
  make_tagged
  g++ -O2 -std=c++20 -pthread -o "$tools/tagread_mt" "$perf/tagread_mt.cpp" "${taglib[@]}"
  g++ -O2 -std=c++20 -o "$tools/tagread" "$perf/tagread.cpp" "${taglib[@]}"
  find "$tagged/music" -name '*.mp3' | sort >"$tools/list"
  lists="$tools/playlists"
  ordered_run() {
    "$cli" --no-settings --save-to custom --custom-folder "$lists" --quiet --extensions mp3 \
      --order artist --then title "$tagged/music"
  }
  loop8=() loop1=() runs=()
  for _ in $(seq "$pairs"); do
    loop8+=("$(seconds "$tools/tagread_mt" noprops "$tools/list" 8)")
    loop1+=("$(seconds "$tools/tagread" noprops "$tools/list")")
    rm -rf "$lists" # the previous run's playlists, removed before the timing
    runs+=("$(seconds ordered_run)")
  done
  l8=$(printf '%s\n' "${loop8[@]}" | median); l1=$(printf '%s\n' "${loop1[@]}" | median)
  r=$(printf '%s\n' "${runs[@]}" | median)
  printf 'tags: %d files; tagread_mt 8 threads %.3f s; bare loop %.3f s; ordered run (default threads) %.3f s = %.2f x the 8-thread loop\n' \
    "$(wc -l <"$tools/list")" "$l8" "$l1" "$r" "$(awk "BEGIN { print $r / $l8 }")"
fi
if [[ $what == extinf || $what == all ]]; then
  make_tagged
  find "$tagged/music" -type f >/dev/null # warm the cache
  lists="$tools/playlists"
  tagged_run() { # the options of the run, into a custom folder made anew
    rm -rf "$lists"
    "$cli" --no-settings --save-to custom --custom-folder "$lists" --quiet --extensions mp3 \
      "$@" "$tagged/music"
  }
  titles=() extinfs=() both=() r1=() r2=()
  for _ in $(seq "$pairs"); do
    t=$(seconds tagged_run --order title)
    e=$(seconds tagged_run --extinf)
    b=$(seconds tagged_run --extinf --order title)
    titles+=("$t"); extinfs+=("$e"); both+=("$b")
    r1+=("$(awk "BEGIN { print $e / $t }")"); r2+=("$(awk "BEGIN { print $b / $t }")")
  done
  printf 'extinf: %d files; --order title %.3f s; --extinf %.3f s = %.2f x (rounds %.2f to %.2f); --extinf --order title %.3f s = %.2f x (rounds %.2f to %.2f)\n' \
    "$(find "$tagged/music" -name '*.mp3' | wc -l)" \
    "$(printf '%s\n' "${titles[@]}" | median)" "$(printf '%s\n' "${extinfs[@]}" | median)" \
    "$(printf '%s\n' "${r1[@]}" | median)" "$(printf '%s\n' "${r1[@]}" | sort -g | head -1)" \
    "$(printf '%s\n' "${r1[@]}" | sort -g | tail -1)" "$(printf '%s\n' "${both[@]}" | median)" \
    "$(printf '%s\n' "${r2[@]}" | median)" "$(printf '%s\n' "${r2[@]}" | sort -g | head -1)" \
    "$(printf '%s\n' "${r2[@]}" | sort -g | tail -1)"
fi
if [[ $what == memory || $what == all ]]; then
  make_library "$cache/large" 1000 100
  music="$cache/large/music"
  clean "$music"
  /usr/bin/time -f "peak RSS %M KiB, %e s: zelvoni-cli --recurse on 100,000 folders x 10 files" \
    "$cli" --no-settings --save-to individual --format utf8 --quiet --recurse "$music"
  clean "$music"
  if [[ -n ${BASELINE:-} ]]; then
    /usr/bin/time -f "peak RSS %M KiB, %e s: baseline, the same" \
      "$BASELINE" --no-settings --save-to individual --format utf8 --quiet --recurse "$music"
    clean "$music"
  fi
fi
