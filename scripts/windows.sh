#!/usr/bin/env bash
# The Windows program, cross-compiled on Debian 12:
#
#   scripts/windows.sh [BUILD_DIR]    (build-windows when none)
#
# installs mingw-w64 and wine, builds SDL2, libpng, giflib and libwebp from
# Debian's own source packages into BUILD_DIR/prefix (once: kept for the
# next run while the versions asked for stay the same), then the static
# ellipse-envelope.exe, its unit tests and the zip for users
# (BUILD_DIR/ellipse-envelope-VERSION-windows-x86_64.zip). zlib is Debian's
# libz-mingw-w64-dev. Sourced by scripts/test.sh for its windows stage.

WINDOWS_PACKAGES=(mingw-w64 libz-mingw-w64-dev wine wine64 dpkg-dev cmake make pkg-config googletest
  console-setup-linux groff-base)
# The libraries' source packages: the versions the Linux build links
# (byte-identical pictures want the same encoders), else the archive's.
WINDOWS_SOURCES=(libsdl2:libsdl2-dev libpng1.6:libpng-dev giflib:libgif-dev libwebp:libwebp-dev)
WINDOWS_TRIPLE=x86_64-w64-mingw32

# apt-get source wants deb-src lines: the same archive as the binary lines.
windows_source_lines() {
  local list=/etc/apt/sources.list.d/ellipse-envelope-sources.sources
  if apt-get source --print-uris giflib > /dev/null 2>&1; then return 0; fi
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Adding Debian's source lines: $list"
  sed -n 's/^Types: deb$/Types: deb-src/; p' /etc/apt/sources.list.d/debian.sources |
    "${sudo[@]}" tee "$list" > /dev/null
  "${sudo[@]}" apt-get update -qq
}

# The source package's version to take: the one the Linux build links when
# the archive still has it.
windows_source_version() {
  local source=$1 binary=$2 version
  version=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  if [ -n "$version" ] && apt-get source --print-uris "$source=$version" > /dev/null 2>&1; then
    echo "$source=$version"
  else
    echo "$source"
  fi
}

windows_build_giflib() {
  local src=$1 prefix=$2
  local objects=()
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    "$WINDOWS_TRIPLE-gcc-posix" -O2 -c "$src/$file.c" -o "$src/$file.o"
    objects+=("$src/$file.o")
  done
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libgif.a"
  "$WINDOWS_TRIPLE-ar" rcs "$prefix/lib/libgif.a" "${objects[@]}"
  cp "$src/gif_lib.h" "$prefix/include/"
}

windows_cmake_library() {
  local src=$1 prefix=$2 toolchain=$3
  shift 3
  cmake -S "$src" -B "$src/build-mingw" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DELLIPSE_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$src/build-mingw.log"
  cmake --build "$src/build-mingw" -j"${JOBS:-$(nproc)}" >> "$src/build-mingw.log"
  cmake --install "$src/build-mingw" >> "$src/build-mingw.log"
}

# BUILD_DIR/prefix: the static libraries, rebuilt only when the versions
# asked for change.
windows_libraries() {
  local build=$1 repo=$2
  local prefix=$build/prefix toolchain=$repo/cmake/mingw-w64-x86_64.cmake
  windows_source_lines
  local wanted=() entry
  for entry in "${WINDOWS_SOURCES[@]}"; do
    wanted+=("$(windows_source_version "${entry%%:*}" "${entry#*:}")")
  done
  local stamp="${wanted[*]}"
  if [ -f "$prefix/built" ] && [ "$(cat "$prefix/built")" = "$stamp" ]; then return 0; fi
  echo "Building the Windows libraries: ${wanted[*]}"
  rm -rf "$prefix" "$build/sources"
  mkdir -p "$build/sources"
  (cd "$build/sources" && apt-get source -qq "${wanted[@]}" > /dev/null 2>&1) || {
    echo "apt-get source ${wanted[*]} failed" >&2
    return 1
  }
  local sources=$build/sources
  local jobs=${JOBS:-$(nproc)}
  windows_build_giflib "$(echo "$sources"/giflib-*/)" "$prefix" &
  local gif=$!
  windows_cmake_library "$(echo "$sources"/libsdl2-*/)" "$prefix" "$toolchain" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
  local sdl=$!
  windows_cmake_library "$(echo "$sources"/libwebp-*/)" "$prefix" "$toolchain" \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF &
  local webp=$!
  local png_src
  png_src=$(echo "$sources"/libpng1.6-*/)
  (cd "$png_src" && ./configure -q --host="$WINDOWS_TRIPLE" --prefix="$prefix" --disable-shared \
    --enable-static CC="$WINDOWS_TRIPLE-gcc-posix" CPPFLAGS="-I/usr/$WINDOWS_TRIPLE/include" \
    LDFLAGS="-L/usr/$WINDOWS_TRIPLE/lib" > configure-mingw.log &&
    make -j"$jobs" > make-mingw.log && make install > /dev/null 2>&1) &
  local png=$!
  local status=0
  for job in $gif $sdl $webp $png; do wait "$job" || status=1; done
  if [ "$status" -ne 0 ]; then
    echo "building the Windows libraries failed (logs under $sources)" >&2
    return 1
  fi
  echo "$stamp" > "$prefix/built"
}

# The program, its tests and the zip, in BUILD_DIR.
windows_build() {
  local build=$1 repo=$2
  install_packages "${WINDOWS_PACKAGES[@]}"
  windows_libraries "$build" "$repo"
  cmake -B "$build" -S "$repo" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DELLIPSE_WINDOWS_PREFIX="$build/prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DELLIPSE_BUILD_TESTS=ON -DELLIPSE_BUILD_BENCHMARKS=OFF > /dev/null
  cmake --build "$build" -j"${JOBS:-$(nproc)}"
  cmake --build "$build" --target windows_zip
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  repo=$(cd "$(dirname "$0")/.." && pwd)
  . "$repo/scripts/deps.sh"
  build=${1:-$repo/build-windows}
  mkdir -p "$build"
  windows_build "$(cd "$build" && pwd)" "$repo"
fi
