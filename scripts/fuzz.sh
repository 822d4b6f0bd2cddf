#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz) and runs each for a
# while, starting from its seed corpus in fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [seconds] [target...]
#
# seconds: time per target (default 60). Without targets, all of them run.
# The seed corpora are copied to a scratch folder, so nothing in the source
# tree changes; an input that breaks a target is kept in
# build-fuzz/fuzz-crashes/<target>/ and the script fails.
# NUMIRA_FUZZ_KEEP=DIR keeps the grown corpora in DIR/<target> (and starts
# from what is there). NUMIRA_FUZZ_JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

build=build-fuzz
if [ ! -f "$build/build.ninja" ]; then
  # Debug keeps Qt's own assertions; -O1 keeps the targets quick; line
  # tables are enough for the reports.
  mkdir -p "$build"
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DNUMIRA_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
  }
fi

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets <"$build/fuzz-targets.txt"
fi
cmake --build "$build" --target "${targets[@]}" -- -j "${NUMIRA_FUZZ_JOBS:-2}"

# Corpora and the files the targets write, on a RAM disk when there is one.
scratch_base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch_base=/dev/shm
fi
scratch=$(mktemp -d "$scratch_base/numira-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/files"
export NUMIRA_FUZZ_SCRATCH="$scratch/files"

# The sanitizers' settings are this script's own (not those of the test
# suite's run before it).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset LSAN_OPTIONS

passed=0
failed=0
for t in "${targets[@]}"; do
  seeds="fuzz/corpus/$t"
  if [ ! -d "$seeds" ]; then
    echo "fuzz: no seed corpus $seeds" >&2
    exit 1
  fi
  if [ -n "${NUMIRA_FUZZ_KEEP:-}" ]; then
    corpus="$NUMIRA_FUZZ_KEEP/$t"
  else
    corpus="$scratch/corpus-$t"
  fi
  mkdir -p "$corpus" "$build/fuzz-crashes/$t"
  cp -n "$seeds"/* "$corpus"/
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  log="$build/fuzz-crashes/$t.log"
  echo "fuzz: $t for ${seconds}s"
  if "$build/fuzz/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$t/" "$corpus" >"$log" 2>&1; then
    # The last status line and the totals.
    grep -E '^#[0-9]+' "$log" | tail -n 1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb|new_units_added)' "$log" \
      | tr '\n' ' ' || true
    echo
    passed=$((passed + 1))
  else
    echo "fuzz: $t FAILED; its log is $log, the input in $build/fuzz-crashes/$t/" >&2
    grep -v -E '^#[0-9]+' "$log" | tail -n 60 >&2
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
