#!/usr/bin/env bash
# Installs what is missing, builds the runner, and runs the game on the sample content.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target quenda
cd "$root/build"
exec ./quenda "$@"
