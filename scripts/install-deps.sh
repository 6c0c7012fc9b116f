#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, each piece only when missing.
# Everything comes from Debian's archive; libjpeg is cross-built from Debian's libjpeg-turbo source.
set -eo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache="${KADRELLE_DEPS:-$root/.deps}"
mkdir -p "$cache"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

apt_updated=0
apt_update() {
  if [ "$apt_updated" = 0 ]; then
    # Third-party lists that this machine cannot reach must not fail the update.
    as_root apt-get update -o APT::Update::Error-Mode=any >/dev/null 2>&1 || as_root apt-get update >/dev/null 2>&1 || true
    apt_updated=1
  fi
}

need_pkgs=()
want() { # want <package> : queue a package that dpkg does not report as installed
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || need_pkgs+=("$1")
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  apt_updated=0
fi

for p in g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-tools libz-mingw-w64-dev \
         wine wine32:i386 wine64 xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core \
         cmake ninja-build googletest clang-14 libclang-rt-14-dev zlib1g-dev dpkg-dev \
         python3-mutagen eyed3 id3v2 libbenchmark-dev locales strace; do
  want "$p"
done
if [ ${#need_pkgs[@]} -gt 0 ]; then
  apt_update
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${need_pkgs[@]}"
fi

# libjpeg (IJG API) for the cross build, from Debian's own source package, cached in $cache.
jpeg_prefix="$cache/libjpeg-mingw"
if [ ! -f "$jpeg_prefix/lib/libjpeg.a" ]; then
  src_list=/etc/apt/sources.list.d/debian-src.sources
  if [ ! -f "$src_list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
    apt_updated=0
  fi
  apt_update
  work="$cache/libjpeg-src"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source --download-only libjpeg-turbo >/dev/null 2>&1 || apt-get source libjpeg-turbo >/dev/null)
  (cd "$work" && dpkg-source -x --skip-patches ./*.dsc src >/dev/null 2>&1 || true)
  srcdir=$(find "$work" -maxdepth 1 -type d -name 'src' -o -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
  cmake -S "$srcdir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=0 >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
fi
echo "dependencies ready (libjpeg in $jpeg_prefix)"
