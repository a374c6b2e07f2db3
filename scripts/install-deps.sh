#!/usr/bin/env bash
# Installs the Debian packages Plumeread needs to build, test and run, naming each one it installs.
# Packages already present are left alone, so a second run is quick and quiet.
#   install-deps.sh                 to build, test and run
#   install-deps.sh package         and to build the Debian package (make package)
#   install-deps.sh package-check   and to check the package (lintian, manual pages, bash completion)
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libonig-dev libicu-dev qt6-base-dev libcli11-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth x11-apps xdotool imagemagick fonts-ipafont-gothic
  python3 python3-dev pybind11-dev python3-pytest python3-distributed unicode-data
)
case "${1:-}" in
  "") ;;
  package) packages+=(dpkg-dev file gzip) ;;
  package-check) packages+=(dpkg-dev file gzip lintian man-db bash-completion) ;;
  *) echo "install-deps: unknown set '$1' (package or package-check)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "install-deps: these packages are missing and I am not root (and there is no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi
echo "install-deps: installing ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
