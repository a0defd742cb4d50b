#!/usr/bin/env bash
# Times zelvoni-cli against the floors of its work and reports each figure against its target.
# Run by hand, never as a test:
#
#   bench/engine/run.sh [speed|large|tags|remote|extinf|unchanged|memory|all] [CACHE_DIR]
#
# "speed": a library of 10,000 folders with 10 files each, warm cache, against the atomic
# floor `floor2 -a` (floor2.c, the least work a run can do, writing each playlist as an unnamed
# file linked in under its name, as zelvoni-cli must): one thread against `-t 1`, default
# threads against the floor at its best thread count (-t 4, 8 or 15, the best median).
#
# "large": 1,000,000 files in one folder, default threads, time and peak memory against the
# atomic floor at its best thread count.
#
# "tags": runs ordered by artist, then title, against a TagLib loop reading the same tags with 8
# threads (tagread_mt.cpp): 100,000 tagged files in one folder, and 10,000 in 1,000 folders on a
# loaded machine (LOAD busy processes, default half the cores, run beside both).
#
# "remote": 1,000 folders of 10 files seen through slowfs (slowfs.c, a FUSE passthrough that
# makes every call wait 1 ms, as a network server does): default threads against --jobs 1, and
# whether their playlists are the same. Needs libfuse-dev and /dev/fuse; REMOTE_PAIRS rounds
# (default 3: one round with --jobs 1 takes about 20 s).
#
# "extinf" times runs with #EXTINF lines over the 10,000 tagged files (their tags and lengths
# read in one open each) against the same run ordered by title, which reads the same files for
# their tags alone: --extinf in listing order, and --extinf ordered by title.
#
# "unchanged" runs over the 10,000 folders with nothing changed: --delete-previous
# --keep-unchanged against the same run with --rewrite-all, on one thread and default threads,
# the ratio of each to `find MUSIC -type f | wc -l`, and, from strace, how many files each run
# creates, links in, deletes and writes; then the same counts when one folder got a file.
# Between the runs the playlists are dated an hour back, as a day's playlists are, so that the
# kept run finds them settled.
#
# "memory": peak memory of --recurse on a library ten times larger than "speed".
#
# Each figure is the median of PAIRS (default 15) interleaved rounds, the floors and zelvoni-cli
# one after the other, the playlists of the previous run removed before each (left in place for
# the runs that delete them) and the file system synced before each timed run (so the earlier
# playlists a run deletes are on disk, as a collection's are); beside it the spread of the
# per-round ratios (lowest to highest),
# which is the noise of the comparison, and whether the median meets its target. The first
# lines say how many cores, which file system and what load the machine had.
#
# PERF_DIR names the folder holding floor2.c, tagread.cpp and tagread_mt.cpp (default
# ../shared/perf beside the project); they are built in a temporary folder, never copied here.
# The libraries are made once in CACHE_DIR (default bench/out/engine) and kept.
#
# BASELINE names another zelvoni-cli (an earlier build) to time in the same rounds of "speed":
# each line then adds its median time, the median of the per-round ratios of this build to it,
# and the spread of those ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:-all}
cache=$(realpath -m "${2:-$root/bench/out/engine}")
pairs=${PAIRS:-15}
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
loaders=() # the busy processes of load_on
trap 'load_off; rm -rf "$tools"' EXIT
gcc -O2 -pthread -o "$tools/floor2" "$perf/floor2.c"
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

# seconds COMMAND...: its wall time in seconds. The file system is synced first, so that no run
# pays for writing back the files and deletions the run before it left in memory.
seconds() {
  sync -f "$cache"
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  awk "BEGIN { print $EPOCHREALTIME - $start }"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

cliCommon=(--no-settings --save-to individual --format utf8 --prefix '~' --quiet)

# spread VALUES...: "MEDIAN LOWEST HIGHEST"
spread() {
  printf '%s\n' "$@" | sort -g |
    awk '{v[NR]=$1} END {print ((NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2), v[1], v[NR]}'
}

# verdict RATIO TARGET [at-least]: whether RATIO meets TARGET (at most it, or at least it).
verdict() {
  awk -v r="$1" -v t="$2" -v d="${3:-}" \
    'BEGIN { ok = (d == "at-least") ? r >= t : r <= t; print ok ? "met" : "MISSED" }'
}

# ratios A B: the per-round ratios A[i] / B[i] of two space-separated lists.
ratios() {
  paste -d' ' <(tr ' ' '\n' <<<"$1" | grep .) <(tr ' ' '\n' <<<"$2" | grep .) |
    awk '{print $1 / $2}' | tr '\n' ' '
}

# report LABEL WHAT TARGET [at-least] RATIOS: one line of the table.
report() {
  local label=$1 what=$2 target=$3 direction=$4 list=$5 m lo hi
  read -r m lo hi < <(spread $list)
  printf '%-48s %s  ratio %.2f (rounds %.2f to %.2f)  target %s %s: %s\n' "$label" "$what" \
    "$m" "$lo" "$hi" "$([[ $direction == at-least ]] && echo '>=' || echo '<=')" "$target" \
    "$(verdict "$m" "$target" "$direction")"
}

# row LABEL TARGET KEEP "COUNTS" "FLOOR ARGS" "CLI ARGS" [MUSIC]: zelvoni-cli CLI ARGS against
# `floor2 -a -t N FLOOR ARGS` for each N of COUNTS, in PAIRS interleaved rounds; the ratio is
# taken round by round to the floor whose median is the best. KEEP "keep": the playlists of
# the previous run stay for the next (the runs that delete them).
row() {
  local label=$1 target=$2 keep=$3 counts=$4 floorArgs=$5 cliArgs=$6
  local music=${7:-$cache/small/music} n best="" bestMedian="" clis="" bases="" m
  local -A floors=()
  clean "$music"
  [[ $keep == keep ]] && "$cli" "${cliCommon[@]}" $cliArgs "$music" >/dev/null
  for _ in $(seq "$pairs"); do
    for n in $counts; do
      [[ $keep == keep ]] || clean "$music"
      floors[$n]+="$(seconds "$tools/floor2" -a -t "$n" $floorArgs "$music") "
    done
    [[ $keep == keep ]] || clean "$music"
    clis+="$(seconds "$cli" "${cliCommon[@]}" $cliArgs "$music") "
    if [[ -n ${BASELINE:-} ]]; then
      [[ $keep == keep ]] || clean "$music"
      bases+="$(seconds "$BASELINE" "${cliCommon[@]}" $cliArgs "$music") "
    fi
  done
  for n in $counts; do
    read -r m _ < <(spread ${floors[$n]})
    if [[ -z $bestMedian ]] || awk "BEGIN { exit !($m < $bestMedian) }"; then
      best=$n bestMedian=$m
    fi
  done
  read -r m _ < <(spread $clis)
  report "$label" "$(printf 'zelvoni-cli %6.3f s, floor2 -a -t %s %s %6.3f s' "$m" "$best" \
    "$floorArgs" "$bestMedian")" "$target" "" "$(ratios "$clis" "${floors[$best]}")"
  if [[ -n $bases ]]; then
    read -r m _ < <(spread $bases)
    report "" "$(printf 'this build against BASELINE (%.3f s)' "$m")" 1 "" "$(ratios "$clis" "$bases")"
  fi
  clean "$music"
}

# timed_rss COMMAND...: "SECONDS PEAK_KIB" of the command.
timed_rss() {
  /usr/bin/time -f '%e %M' -o "$tools/rss" "$@" >/dev/null
  cat "$tools/rss"
}

# load_on N / load_off: N busy processes beside the runs, and their end.
load_on() { for _ in $(seq "$1"); do (while :; do :; done) & loaders+=($!); done; }
load_off() {
  if ((${#loaders[@]})); then
    kill "${loaders[@]}" 2>/dev/null || true
    wait "${loaders[@]}" 2>/dev/null || true
  fi
  loaders=()
}

# unchanged_counts LABEL ARGS...: what zelvoni-cli ARGS does to files, from strace: files
# created (unnamed or hidden), names linked in or renamed, names deleted, writes to files (not
# to standard output or error, nor the byte that wakes the signal watcher).
unchanged_counts() {
  local label=$1; shift
  local trace="$tools/trace"
  strace -f -qq -o "$trace" -e trace=openat,linkat,renameat2,unlinkat,write "$@" >/dev/null
  printf '%-40s created %d, linked %d, deleted %d, written %d\n' "$label" \
    "$(grep -cE 'openat\(.*(O_TMPFILE|O_CREAT)' "$trace")" \
    "$(grep -cE ' (linkat|renameat2)\(' "$trace")" \
    "$(grep -cE 'unlinkat\(' "$trace")" \
    "$(grep -E ' write\(' "$trace" | grep -cvE 'write\([12],|write\([0-9]+, "!", 1\)')"
}

age() { find "$1" -name '*.m3u8' -exec touch -d '-1 hour' {} +; }

echo "cores: $(nproc); file system: $(findmnt -n -o FSTYPE -T "$cache"); load: $(cut -d' ' -f1-3 /proc/loadavg); rounds: $pairs"
best="4 8 15"
if [[ $what == speed || $what == all ]]; then
  make_library "$cache/small" 100 100
  find "$cache/small/music" -type f >/dev/null # warm the cache
  row "--jobs 1 plain" 1.05 fresh 1 "" "--jobs 1"
  row "--jobs 1 --recurse" 1.05 fresh 1 "-r" "--jobs 1 --recurse"
  row "--jobs 1 --delete-previous" 1.08 keep 1 "-d" "--jobs 1 --delete-previous"
  row "default threads plain" 1.15 fresh "$best" "" ""
  row "default threads --recurse" 1.2 fresh "$best" "-r" "--recurse"
  row "default threads --delete-previous" 1.2 keep "$best" "-d" "--delete-previous"
fi
if [[ $what == large || $what == all ]]; then
  flat="$cache/flat/music/all"
  if [[ ! -e $cache/flat/complete ]]; then
    echo "making $flat (1,000,000 files)" >&2
    rm -rf "$cache/flat" && mkdir -p "$flat"
    (cd "$flat" && seq -f 't%07g.mp3' 1 1000000 | xargs touch)
    touch "$cache/flat/complete"
  fi
  find "$flat" -type f >/dev/null
  times="" rsses="" floorTimes="" floorRsses=""
  for _ in $(seq "$pairs"); do
    clean "$flat"
    read -r t r < <(timed_rss "$tools/floor2" -a -t 1 "$cache/flat/music")
    floorTimes+="$t " floorRsses+="$r "
    clean "$flat"
    read -r t r < <(timed_rss "$cli" "${cliCommon[@]}" "$cache/flat/music")
    times+="$t " rsses+="$r "
  done
  clean "$flat"
  read -r t _ < <(spread $times); read -r ft _ < <(spread $floorTimes)
  report "1,000,000 files in one folder, time" \
    "$(printf 'zelvoni-cli %6.3f s, floor2 -a %6.3f s' "$t" "$ft")" 1.3 "" "$(ratios "$times" "$floorTimes")"
  read -r r _ < <(spread $rsses); read -r fr _ < <(spread $floorRsses)
  report "1,000,000 files in one folder, peak memory" \
    "$(printf 'zelvoni-cli %d KiB, floor2 -a %d KiB' "$r" "$fr")" 1.5 "" "$(ratios "$rsses" "$floorRsses")"
fi
if [[ $what == remote || $what == all ]]; then
  if ! gcc -O2 -o "$tools/slowfs" "$root/bench/engine/slowfs.c" $(pkg-config --cflags --libs fuse) 2>"$tools/slowfs.log"; then
    echo "remote: slowfs could not be built (libfuse-dev missing?): skipped" >&2
  else
    make_library "$cache/remote" 100 10
    mnt="$tools/mnt"
    mkdir -p "$mnt"
    "$tools/slowfs" "$cache/remote/music" "$mnt" 1000 &
    trap 'fusermount -u "$mnt" 2>/dev/null || true; load_off; rm -rf "$tools"' EXIT
    for _ in $(seq 50); do [[ $(findmnt -n -o FSTYPE -T "$mnt") == fuse* ]] && break; sleep 0.1; done
    contents() { find "$cache/remote/music" -name '*.m3u8' | sort | while read -r f; do echo "== $f"; cat "$f"; done | md5sum; }
    # One run first, untimed: the server has started its threads, and the kernel has the
    # mount's entries, for the default and the single-threaded runs alike.
    "$cli" "${cliCommon[@]}" "$mnt" >/dev/null
    defaults="" singles="" same=yes
    for _ in $(seq "${REMOTE_PAIRS:-3}"); do
      clean "$cache/remote/music"
      defaults+="$(seconds "$cli" "${cliCommon[@]}" "$mnt") "
      d=$(contents)
      clean "$cache/remote/music"
      singles+="$(seconds "$cli" "${cliCommon[@]}" --jobs 1 "$mnt") "
      [[ $(contents) == "$d" ]] || same=no
    done
    clean "$cache/remote/music"
    fusermount -u "$mnt"
    read -r dm _ < <(spread $defaults); read -r sm _ < <(spread $singles)
    report "FUSE, 1 ms a call, 1,000 folders x 10 files" \
      "$(printf -- '--jobs 1 %6.3f s / default threads %6.3f s; playlists the same: %s' "$sm" "$dm" "$same")" \
      12 at-least "$(ratios "$singles" "$defaults")"
  fi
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
# make_tagged DIR COUNT PER_FOLDER: COUNT tagged MP3 files, PER_FOLDER a folder, made once.
make_tagged() {
  local dir=$1
  if [[ ! -e $dir/complete ]]; then
    rm -rf "$dir"
    [[ -x $tools/maketagged ]] ||
      g++ -std=c++20 -O2 -DBOOST_FILESYSTEM_VERSION=3 -o "$tools/maketagged" \
        "$root/bench/ordering/maketagged.cpp" "${taglib[@]}" -lboost_filesystem
    "$tools/maketagged" "$root/tests/data/media" "$dir/music" "$2" "$3" mp3
    touch "$dir/complete"
  fi
}
tagged="$cache/tagged"
# tag_row LABEL TARGET DIR: runs ordered by artist, then title, over DIR against tagread_mt 8
# reading the same files' tags.
tag_row() {
  local label=$1 target=$2 dir=$3 loops="" runs="" l r
  find "$dir/music" -name '*.mp3' | sort >"$tools/list"
  for _ in $(seq "$pairs"); do
    loops+="$(seconds "$tools/tagread_mt" noprops "$tools/list" 8) "
    rm -rf "$tools/playlists" # the previous run's playlists, removed before the timing
    runs+="$(seconds "$cli" --no-settings --save-to custom --custom-folder "$tools/playlists" \
               --quiet --extensions mp3 --order artist --then title "$dir/music") "
  done
  read -r l _ < <(spread $loops); read -r r _ < <(spread $runs)
  report "$label" "$(printf 'zelvoni-cli %6.3f s, tagread_mt 8 %6.3f s (%d files)' "$r" "$l" \
    "$(wc -l <"$tools/list")")" "$target" "" "$(ratios "$runs" "$loops")"
}
if [[ $what == tags || $what == all ]]; then
  make_tagged "$tagged" 10000 10
  make_tagged "$cache/tagged-flat" 100000 100000
  g++ -O2 -std=c++20 -pthread -o "$tools/tagread_mt" "$perf/tagread_mt.cpp" "${taglib[@]}"
  tag_row "tags, 100,000 files in one folder" 1.3 "$cache/tagged-flat"
  load=${LOAD:-$(($(nproc) / 2))}
  load_on "$load"
  tag_row "tags, 1,000 folders x 10 files, $load busy" 1.2 "$tagged"
  load_off
fi
if [[ $what == extinf || $what == all ]]; then
  make_tagged "$tagged" 10000 10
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
