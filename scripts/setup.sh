#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# A quick no-op when they are all there; as a normal user it prints the one
# command to run instead of installing.
set -euo pipefail

# What the program needs to build (make demo).
packages=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev nlohmann-json3-dev
)
# Groups, asked for by name: scripts/setup.sh tests ui html fuzz package
# (tests: the test suites, the benchmarks and the Python module of the dev build)
for group in "$@"; do
  case "$group" in
    tests) packages+=(libgtest-dev libgmock-dev libbenchmark-dev python3-dev python3-pybind11 python3-pytest) ;;
    ui) packages+=(libfltk1.3-dev libfontconfig-dev xvfb xauth xdotool x11-utils fonts-liberation imagemagick) ;;
    html) packages+=(chromium poppler-utils) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(cloc hyperfine) ;;
    package) packages+=(dpkg-dev file) ;;
    *) echo "setup: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages; run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
