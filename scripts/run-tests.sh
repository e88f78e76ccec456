#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build (g++), once under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang 14, which also builds the fuzz targets and
# runs each for a short time). So the whole project builds with both compilers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
jobs=$(nproc)

bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

bash "$root/scripts/build.sh" "$root/build-sanitize" -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" --label-exclude fuzz
# The fuzz targets last, so their runs take no time from the tests above.
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" --label-regex fuzz
