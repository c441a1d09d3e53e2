#!/usr/bin/env bash
# Installs the Debian packages Orvelle needs to build, test and run; with --packaging also those
# that make and check its Debian package (scripts/package-check.sh). Idempotent: when every
# package is already there it only checks and returns.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libmuparser-dev
  libgsl-dev
  nlohmann-json3-dev
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev libgl-dev
  fonts-liberation fonts-dejavu-core
  cups-client
  pandoc  # the manual pages
  pybind11-dev python3-dev python3-numpy  # the Python module
  python3-distributed  # its cluster helper's test
)
# CPack's dpkg-shlibdeps and file, the validators of the desktop entry and the metainfo, and
# lintian for the package itself.
packaging=(dpkg-dev file desktop-file-utils appstream lintian)
if [[ ${1:-} == --packaging ]]; then
  packages+=("${packaging[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo_cmd=()
((EUID != 0)) && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
