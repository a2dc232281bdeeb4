#!/usr/bin/env bash
# install_check.sh [BUILD_DIR]: installs the built program as a user or a
# packager would and checks what lands: `cmake --install` into a temporary
# DESTDIR, the installed program run headless and, seen at its prefix in a
# mount namespace of its own, loading its window module (and, in a window,
# the video encoder's beside it), the man page
# rendered by man, the desktop entry validated, the README's local links
# followed; then the .deb built by cpack, checked by lintian and dpkg-deb,
# installed with dpkg into a throwaway root, run there, and purged.
# BUILD_DIR (default build) must be configured and built; run as root (the
# mount namespace).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j"$(nproc)" --target ellipse-envelope ellipse_icon ellipse_make_icon > /dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install check: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# The picture the build's own program draws, which every installed copy must
# draw too.
echo 0.5 | "$build/ellipse-envelope" --headless --export "$scratch/expected.png" > /dev/null

# png_size FILE: "WIDTH HEIGHT" from the PNG's header chunk.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# at_place ROOT PREFIX COMMAND...: COMMAND run with the installation under
# ROOT seen at PREFIX itself, as if installed there: ROOT's PREFIX laid over
# the machine's in a mount namespace of its own (the machine's files stay as
# they are).
at_place() {
  local root=$1 prefix=$2
  shift 2
  [ -d "$prefix" ] || fail "$prefix must exist to run the program installed there"
  unshare --mount --propagation private sh -c \
    'mount -t overlay overlay -o "lowerdir=$1$2:$2" "$2" && shift 2 && exec "$@"' \
    sh "$root" "$prefix" "$@"
}

# local_links MARKDOWN: the files its links and pictures point at, relative
# to its folder: inline [..](..) and ![..](..), [..]: .. references and
# HTML src/href; addresses with a scheme, anchors within the page and code
# are left out.
local_links() {
  awk '/^ *(```|~~~)/ { code = !code; next } !code' "$1" | sed 's/`[^`]*`//g' |
    grep -oE '\]\([^)]*\)|^ {0,3}\[[^]]+\]: *[^ ]+|(src|href)="[^"]*"' |
    sed -E 's/^\]\(//; s/\)$//; s/^ *\[[^]]+\]: *//; s/^(src|href)="([^"]*)"$/\2/' |
    sed -E 's/^<([^>]*)>.*/\1/; s/ +"[^"]*"$//; s/#.*//' |
    grep -vE '^[A-Za-z][A-Za-z0-9+.-]*:|^$' || true
}

# window_video ROOT PREFIX: the program installed at PREFIX, in a window on
# a display of its own, exports an MP4 (the window's module and the
# encoder's loaded in one run): status 0 and an MP4 file once Esc ends it.
window_video() {
  local root=$1 prefix=$2 display="" window="" pid status=0 tries
  Xvfb -displayfd 3 -screen 0 800x600x24 3> "$scratch/display" 2> /dev/null &
  local server=$!
  for tries in $(seq 100); do
    display=$(cat "$scratch/display")
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || fail "Xvfb gave no display for the window check"
  echo 0.5 | DISPLAY=:$display at_place "$root" "$prefix" "$prefix/bin/ellipse-envelope" \
    --frames 3 --export "$scratch/window.mp4" > /dev/null 2> "$scratch/window.err" &
  pid=$!
  for tries in $(seq 100); do
    window=$(DISPLAY=:$display xdotool search --name '^ellipse-envelope' 2> /dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  # xdotool looks at the window again after the key, which Esc may have
  # closed by then: its complaint is no failure of the program's.
  [ -n "$window" ] && sleep 1 && { DISPLAY=:$display xdotool key --window "$window" Escape 2> /dev/null || true; }
  wait "$pid" || status=$?
  kill "$server" 2> /dev/null || true
  [ "$status" -eq 0 ] || fail "the installed program's window did not export a video ($status): $(cat "$scratch/window.err")"
  [ "$(head -c 8 "$scratch/window.mp4" | tail -c 4)" = ftyp ] ||
    fail "the installed program's window wrote no MP4 file"
}

# check_tree ROOT PREFIX MANPAGE: the files of an installation under ROOT.
check_tree() {
  local root=$1 prefix=$2 manpage=$3
  local program=$root$prefix/bin/ellipse-envelope
  local share=$root$prefix/share
  [ -x "$program" ] || fail "$program is missing"
  [ "$("$program" --version)" = "ellipse-envelope $version" ] ||
    fail "$program --version does not print version $version"
  echo 0.5 | "$program" --headless --export "$scratch/installed.png" > /dev/null ||
    fail "the installed program did not export a picture"
  cmp -s "$scratch/installed.png" "$scratch/expected.png" ||
    fail "the installed program draws another picture than the build's"
  # The window's driver is a module that the program, run from the folder
  # it was installed to, loads from the library folder there: found, it
  # reports that there is no display here. Run from anywhere else (the
  # staged tree itself), it looks only beside itself.
  local window_error
  window_error=$(at_place "$root" "$prefix" sh -c \
    'echo 0.5 | env -u DISPLAY -u WAYLAND_DISPLAY "$0"' "$prefix/bin/ellipse-envelope" 2>&1 > /dev/null || true)
  [ "$window_error" = "ellipse-envelope: no display found (--headless runs without one)" ] ||
    fail "the installed program does not load its window driver: $window_error"
  window_error=$(echo 0.5 | env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>&1 > /dev/null || true)
  [ "$window_error" = "ellipse-envelope: cannot load the window driver: ellipse-envelope-window.so is not installed beside the program" ] ||
    fail "the program away from its installed place looks elsewhere than beside itself: $window_error"
  # So is the MP4 encoder: found at the installed place, it writes the video.
  at_place "$root" "$prefix" sh -c 'echo 0.5 | "$0" --headless --frames 3 --export "$1"' \
    "$prefix/bin/ellipse-envelope" "$scratch/installed.mp4" > /dev/null ||
    fail "the installed program did not export a video"
  [ "$(head -c 8 "$scratch/installed.mp4" | tail -c 4)" = ftyp ] ||
    fail "the installed program's video is not an MP4 file"
  window_video "$root" "$prefix"

  # man warns on standard error; its exit status says nothing about them.
  local warnings
  warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man1/$manpage" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man warns on the page: $warnings"
  # Every option that --help offers has its own entry under OPTIONS.
  local option options
  options=$(zcat -f "$share/man/man1/$manpage" | sed -n '/^\.SH OPTIONS/,/^\.SH /p')
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qE "^\.BI? ${option//-/\\\\-}( |\$)" <<< "$options" ||
      fail "the man page's OPTIONS do not describe $option"
  done

  local entry=$share/applications/ellipse-envelope.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  grep -qx 'Terminal=true' "$entry" || fail "the desktop entry does not ask for a terminal"
  local icon_name
  icon_name=$(sed -n 's/^Icon=//p' "$entry")
  local icon=$share/icons/hicolor/256x256/apps/$icon_name.png
  [ -f "$icon" ] || fail "the entry's icon $icon is missing"
  [ "$(png_size "$icon")" = "256 256" ] || fail "the icon is not 256 x 256"
  # The icon is the installed program's own picture, scaled.
  "$build/ellipse_make_icon" "$scratch/installed.png" "$scratch/icon.png" 256
  cmp -s "$icon" "$scratch/icon.png" || fail "the icon is not the program's picture"

  local readme=$share/doc/ellipse-envelope/README.md link
  [ -f "$readme" ] || fail "the README is not installed"
  while IFS= read -r link; do
    [ -e "$(dirname "$readme")/$link" ] || fail "the installed README links $link, which is not installed"
  done < <(local_links "$readme")
  if [ -f build-web/page/index.html ]; then
    local file
    for file in index.html ellipse-envelope.js ellipse-envelope.wasm sw.js manifest.json icon-192.png \
      icon-480.png; do
      cmp -s "build-web/page/$file" "$share/ellipse-envelope/web/$file" ||
        fail "the web page's $file is not installed"
    done
  fi
}

# A plain install, as `make install` into a staging folder, to the prefix
# the build was configured with (the program knows it).
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || fail "no install prefix in $build/CMakeCache.txt"
DESTDIR="$scratch/dest" cmake --install "$build" > /dev/null
check_tree "$scratch/dest" "$prefix" ellipse-envelope.1
[ -f "$scratch/dest$prefix/share/doc/ellipse-envelope/LICENSE" ] || fail "the licence is not installed"
echo "install check: cmake --install gives a working installation"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack could not build the package"; }
deb=$(ls "$scratch"/package/*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ellipse-envelope ] || fail "the package is not named ellipse-envelope"
[ "$(field Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(field Section)" = math ] || fail "the package's section is not math"
[ -n "$(field Maintainer)" ] || fail "the package has no maintainer"
[ -n "$(field Description)" ] || fail "the package has no description"
# The libraries the program links, found by dpkg-shlibdeps.
for dependency in libc6 libpng16-16 libsdl2-2.0-0 libstdc++6; do
  field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qxF "$dependency" ||
    fail "the package does not depend on $dependency: $(field Depends)"
done
dpkg-deb -c "$deb" > "$scratch/contents"
for file in usr/bin/ellipse-envelope usr/share/man/man1/ellipse-envelope.1.gz \
  usr/share/applications/ellipse-envelope.desktop \
  usr/share/icons/hicolor/256x256/apps/ellipse-envelope.png \
  usr/share/doc/ellipse-envelope/copyright usr/share/doc/ellipse-envelope/changelog.gz; do
  grep -q " \./$file\$" "$scratch/contents" || fail "the package lacks /$file"
done
# Errors fail the check; the rest is shown (docs/packaging.md says why each note stays).
lintian_report=$(lintian --fail-on error "$deb" 2>&1) ||
  { echo "$lintian_report"; fail "lintian reports errors (above)"; }
grep -v 'running with root privileges' <<< "$lintian_report" || true

# Installed with dpkg into a throwaway root whose database knows only the
# package's dependencies, as this machine has them: dpkg checks them as it
# would on a real system. The program then runs from that root (on this
# machine's libraries) and a purge leaves nothing behind.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: > "$root/var/lib/dpkg/status"
for dependency in $(field Depends | sed 's/([^)]*)//g; s/[|,]/ /g'); do
  dpkg-query -s "$dependency" >> "$root/var/lib/dpkg/status" 2> /dev/null || continue
  echo >> "$root/var/lib/dpkg/status"
  : > "$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$dependency").list"
done
dpkg_root() { dpkg --root="$root" --log=/dev/null "$@"; }
dpkg_root -i "$deb" > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg could not install the package"; }
dpkg_root -s ellipse-envelope | grep -qx 'Status: install ok installed' ||
  fail "dpkg does not list the package as installed"
check_tree "$root" /usr ellipse-envelope.1.gz
dpkg_root --purge ellipse-envelope > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg could not purge the package"; }
[ ! -e "$root/usr" ] || fail "the purge left files: $(find "$root/usr" | head)"
echo "install check: the .deb installs, runs and purges cleanly with dpkg"
