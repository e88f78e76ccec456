#!/usr/bin/env bash
# Rebuilds the sample game's sounds in content/package/ (needs libvorbis-dev and libmp3lame-dev).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -o "$work/make_sounds" "$here/make_sounds.cpp" \
  $(pkg-config --cflags --libs vorbisenc vorbis ogg) -lmp3lame
"$work/make_sounds" "$here/../package"
