#!/usr/bin/env bash
# Builds the web page into build-web/page (index.html, ellipse-envelope.js,
# ellipse-envelope.wasm, its service worker, manifest and icons) and
# build-web/ellipse-envelope-page.zip, installing the toolchain when it is
# missing. The icons are drawn by the native program: the one built in
# $ELLIPSE_NATIVE_BUILD when that names a build folder, else one built in
# build-web/native.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_packages emscripten g++ zlib1g-dev console-setup-linux cmake make dpkg-dev libwebp-dev

# The page encodes WebP with the very libwebp the native program links, so
# that both write the same bytes: the source of the installed version, from
# the distribution's source packages (their entries are added beside the
# binary ones when missing), unpacked once into build-web/.
webp_source() {
  local version folder
  version=$(dpkg-query -W -f='${source:Version}' libwebp-dev)
  folder="$PWD/build-web/libwebp-$version"
  if [ ! -f "$folder/CMakeLists.txt" ]; then
    ensure_source_packages
    local download
    download=$(mktemp -d)
    (cd "$download" && apt-get source --download-only -qq "libwebp=$version" > /dev/null &&
      rm -rf "$folder" && dpkg-source -x --no-check ./*.dsc "$folder" > /dev/null)
    rm -f build-web/libwebp_*.orig.tar.*  # left beside the folder by the unpacking
    rm -rf "$download"
  fi
  echo "$folder"
}

# deb-src entries for every deb entry of the system's sources, once.
ensure_source_packages() {
  local list=/etc/apt/sources.list.d/ellipse-envelope-sources.sources
  apt-get source --download-only --print-uris -qq libwebp > /dev/null 2>&1 && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  local entries=""
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "$file" != "$list" ] || continue
    entries+=$(sed -e 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$file")$'\n\n'
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee /etc/apt/sources.list.d/ellipse-envelope-sources.list > /dev/null || true
  fi
  [ -n "$entries" ] && printf '%s' "$entries" | "${sudo[@]}" tee "$list" > /dev/null
  # A source without source packages fails its part of the update alone.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
}

mkdir -p build-web
native=${ELLIPSE_NATIVE_BUILD:-}
if [ -z "$native" ]; then
  native=$PWD/build-web/native
  install_packages "${BUILD_PACKAGES[@]}"
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DELLIPSE_BUILD_TESTS=OFF -DELLIPSE_BUILD_BENCHMARKS=OFF
fi
native=$(cd "$native" && pwd)
cmake --build "$native" -j"$(nproc)" --target ellipse-envelope ellipse_make_icon
WEBP_SOURCE=$(webp_source)
# Emscripten's optimiser needs the JavaScript modules that Debian keeps here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release -DELLIPSE_WEBP_SOURCE="$WEBP_SOURCE" \
  -DELLIPSE_NATIVE_PROGRAM="$native/ellipse-envelope" -DELLIPSE_MAKE_ICON="$native/ellipse_make_icon"
cmake --build build-web -j"$(nproc)"
echo "Built build-web/page and build-web/ellipse-envelope-page.zip"
