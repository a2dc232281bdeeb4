# Installs the Debian packages named in the arguments that are missing:
# apt-get, through sudo when not root. Sourced by run.sh and test.sh.
install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
}

# What building the program needs.
BUILD_PACKAGES=(cmake make g++ pkg-config zlib1g-dev libpng-dev libsdl2-dev libx11-dev libgif-dev libwebp-dev
  libavcodec-dev libavformat-dev libavutil-dev
  console-setup-linux libgtest-dev libgmock-dev libbenchmark-dev)
