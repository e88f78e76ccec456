#!/usr/bin/env bash
# Installs the Debian packages this project builds and runs with, when any is missing.
# Safe to run again: it installs nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsqlite3-dev nlohmann-json3-dev zlib1g-dev libzstd-dev libpng-dev libfreetype-dev libtinyxml2-dev
  # the pictures particle files embed: PNG or TIFF
  libtiff-dev
  # the content updater: HTTP, SHA-256 and zip archives
  libcurl4-openssl-dev libssl-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # clang builds the fuzz targets; libFuzzer and the sanitizer runtimes come with its runtime package
  clang-14 libclang-rt-14-dev llvm-14
  libvorbis-dev libmpg123-dev libmp3lame-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  xvfb xauth xdotool
  # the web view's HTML and CSS layout
  liblitehtml-dev
  # VL Gothic stands in for the game's fonts; the engine's label tests use Droid Sans Fallback;
  # fontconfig finds the fonts that draw the letters a font lacks (DejaVu for the non-CJK ones)
  fonts-vlgothic fonts-droid-fallback libfontconfig-dev fontconfig fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
