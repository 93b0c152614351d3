#!/usr/bin/env bash
# Installs the Debian packages the project needs, and only when one is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libfreetype-dev
  libvorbisidec-dev libogg-dev libvorbis-dev
  libfluidsynth-dev timgm6mb-soundfont
  libbox2d-dev libpcre3-dev libjson-c-dev libzip-dev libcurl4-openssl-dev
  libsdl2-dev libmpg123-dev
  fonts-dejavu-core unicode-data
  python3
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  valgrind
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
