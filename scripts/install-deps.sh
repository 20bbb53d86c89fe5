#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when they are all there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libsdl2-dev zlib1g-dev libminizip-dev libpng-dev libjpeg-dev libfreetype-dev
  libogg-dev libvorbis-dev libtheora-dev libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  libcairo2-dev fonts-noto-color-emoji
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri locales lld
  # The Windows build: the cross compiler, the source packages of its libraries, and Wine on a
  # virtual display for its tests.
  g++-mingw-w64-x86-64-posix dpkg-dev nasm wine wine64 xvfb libx11-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The text conversion tests also run under a German locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "German locale not available; its tests skip" >&2
fi
