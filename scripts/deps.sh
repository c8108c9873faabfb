#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# As root it runs apt-get; otherwise it prints the exact command and stops.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config make
  libsqlite3-dev nlohmann-json3-dev libpugixml-dev libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libepoxy-dev libstb-dev fonts-dejavu-core libopenal-dev
  xvfb xauth
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The browser build and its tests (make web, the browser stage of make test):
# Emscripten, Debian's acorn for emcc, Chromium, node and npm, dpkg-dev for
# apt-get source, tcl for SQLite's single-file source. Missing ones are installed as root; otherwise the browser
# tests say what is missing and are skipped, the rest goes on.
WEB_PACKAGES=(emscripten node-acorn chromium dpkg-dev tcl)
command -v node >/dev/null 2>&1 || WEB_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || WEB_PACKAGES+=(npm)
if [ "${BROADSIDE_NO_WEB:-0}" != 1 ]; then
  for p in "${WEB_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      if [ "$(id -u)" -eq 0 ]; then
        missing+=("$p")
      else
        echo "The browser build needs the Debian package $p (sudo apt-get install -y $p)" >&2
      fi
    fi
  done
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  echo "then run the command again." >&2
  exit 1
fi
