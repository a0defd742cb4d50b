#!/usr/bin/env bash
# Installs what is missing, builds Zelvoni three times (a normal build, one with AddressSanitizer
# and UndefinedBehaviorSanitizer, and one with ThreadSanitizer), warnings counting as errors, and
# runs every test in the first two and the suites of the run's threads (engine, ordering, CLI) in
# the third.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

# run_suite BUILD_FOLDER [CTEST_ARGS --] CMAKE_ARGS...
run_suite() {
  local dir=$1; shift
  local ctest_args=()
  if [[ " $* " == *" -- "* ]]; then
    while [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
    shift
  fi
  cmake -S . -B "$dir" -DZELVONI_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "${ctest_args[@]}")
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Leaks fail a test like any other error of the sanitizers.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZELVONI_SANITIZE=ON
# Any data race or lock-order inversion fails the test it happens in. ThreadSanitizer holds a
# signal's handler back until the thread the signal reached calls one of the functions it
# watches, which a thread busy in system calls may not do before the run is over: the tests
# that must meet a run with a signal while it writes run in the other two builds alone.
mid_run_signals='CliInterrupt\.SignalWhileWriting|CliInterrupt\.SignalToOneOfItsThreads|'
mid_run_signals+='CliWritesFailing\.NeverHangTheRun|CliWatchRun\.SigtermDuringARun'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  run_suite build-tsan -L 'engine|ordering|cli' -E "$mid_run_signals" -- \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVONI_SANITIZE=thread -DZELVONI_BUILD_GUI=OFF
