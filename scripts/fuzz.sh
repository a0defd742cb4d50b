#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each target for SECONDS (default 60), one after the other.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Targets: ini_read ini_round_trip settings_round_trip generator_marker code_page_converter
# utf16_order cli_options (all by default). Each target starts from its seed corpus in tests/fuzz/corpus/TARGET and
# keeps what it finds in build-fuzz/corpus/TARGET. An input that breaks a property, crashes or
# takes more than 10 s is saved in build-fuzz/artifacts/TARGET/; copy it to
# tests/fuzz/regressions/TARGET/ so that every build replays it as a test. The script stops with
# a failure when a target found one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(ini_read ini_round_trip settings_round_trip generator_marker code_page_converter
           utf16_order cli_options)
fi

scripts/install-deps.sh --fuzz
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZELVONI_FUZZ=ON -DZELVONI_BUILD_TESTS=OFF -DZELVONI_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds=("tests/fuzz/corpus/$target")
  if [ -d "tests/fuzz/regressions/$target" ]; then
    seeds+=("tests/fuzz/regressions/$target")
  fi
  echo "== $target: ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" "${seeds[@]}"; then
    echo "== $target found a failing input: see $artifacts" >&2
    status=1
  fi
  echo "== $target: corpus of $(find "$corpus" -type f | wc -l) inputs"
done
exit $status
