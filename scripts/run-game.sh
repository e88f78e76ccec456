#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game on the sample content.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DBUILD_BENCHMARKS=OFF
cd "$root/build"
exec ./quenda "$@"
