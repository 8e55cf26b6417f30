#!/usr/bin/env bash
# Fuzzing: installs what it needs (only when missing), builds the libFuzzer
# programs of tests/fuzz in build-fuzz/ and runs one harness, or each in
# turn, for a given time with its corpus.
#
#   scripts/fuzz.sh <harness|all> [seconds] [libFuzzer options...]
#   scripts/fuzz.sh --list          the harnesses
#   scripts/fuzz.sh --build         only build
#
# New inputs go to build-fuzz/corpus/<harness>/ (the repository's
# tests/fuzz/corpus/<harness>/ is read, never written); a crash, a hang or a
# broken expectation leaves its input in build-fuzz/findings/<harness>/.
# The build uses $QV_FUZZ_JOBS parallel jobs (default: all cores).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
HARNESSES=()
for f in "$ROOT"/tests/fuzz/*_fuzz.cpp; do
  n="$(basename "$f" .cpp)"
  HARNESSES+=("${n%_fuzz}")
done

usage() {
  echo "usage: $0 <harness|all> [seconds] [libFuzzer options...] | --list | --build" >&2
  echo "harnesses: ${HARNESSES[*]}" >&2
  exit 2
}
[[ $# -ge 1 ]] || usage
if [[ "$1" == "--list" ]]; then
  printf '%s\n' "${HARNESSES[@]}"
  exit 0
fi

target="$1"
shift
seconds=60
if [[ "$target" != "--build" ]]; then
  if [[ "$target" == "all" ]]; then
    run=("${HARNESSES[@]}")
  else
    [[ " ${HARNESSES[*]} " == *" $target "* ]] || usage
    run=("$target")
  fi
  if [[ $# -ge 1 ]]; then
    [[ "$1" =~ ^[0-9]+$ ]] || usage
    seconds="$1"
    shift
  fi
fi

"$ROOT/scripts/setup.sh" clang libclang-rt-14-dev

# The tests' options, with the fuzzer's instrumentation instead of the plain
# sanitizers; only the fuzz programs are built.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DQV_SANITIZE=OFF -DQV_PROGRAM=OFF -DQV_TESTS=ON -DQV_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_all -j"${QV_FUZZ_JOBS:-$(nproc)}"
[[ "$target" == "--build" ]] && exit 0


# A smaller quarantine and no filling of new memory: several times the
# executions per second, at the price of finding a use after free a little
# less late.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64:max_malloc_fill_size=0}"
status=0
for h in "${run[@]}"; do
  mkdir -p "$BUILD/corpus/$h" "$BUILD/findings/$h"
  echo "== $h for ${seconds}s"
  # Leaks are not looked for: the toolkit keeps memory until the end.
  "$BUILD/tests/fuzz_$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$h/" "$@" \
    "$BUILD/corpus/$h" "$ROOT/tests/fuzz/corpus/$h" || status=$?
done
exit $status
