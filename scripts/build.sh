#!/usr/bin/env bash
# Configures and builds the project into a build folder: build.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
# CMake answers a new compiler on an old cache by starting the cache over without the other
# options given, so a folder made by another compiler is started over here, with all of them.
for arg in "$@"; do
  case $arg in
    -DCMAKE_CXX_COMPILER=*)
      wanted=$(command -v "${arg#*=}" || echo "${arg#*=}")
      cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
      if [ -n "$cached" ] && [ "$(command -v "$cached" || echo "$cached")" != "$wanted" ]; then
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
      fi ;;
  esac
done
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
