#!/usr/bin/env bash
# Installs what is needed, builds everything from scratch (with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs the whole test suite; then, when
# clang is there, builds the fuzz targets and runs each for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build-test
rm -rf "$build"
# Line tables only (-g1): the sanitizers' reports still name files and lines,
# and the build spends far less time writing debug information. Each target
# precompiles its heavy headers (NUMIRA_PCH, on by default).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUMIRA_SANITIZE=ON -DNUMIRA_WERROR=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j 2

# The fuzz targets, about 20 seconds each, from their seed corpora (copied to
# a scratch folder). A crash or a broken property fails the script.
if command -v clang++ >/dev/null; then
  rm -rf build-fuzz
  ./scripts/fuzz.sh "${NUMIRA_FUZZ_SECONDS:-20}"
else
  echo "fuzz: clang++ not found; the fuzz targets were not run" >&2
fi
