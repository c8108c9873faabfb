#!/usr/bin/env bash
# Builds the C and C++ libraries the browser build links (Bullet, pugixml,
# SQLite) with Emscripten from Debian's source packages, into
# build/web-deps/prefix. A finished library is kept: a second run does nothing.
# Usage: scripts/web-deps.sh [build-dir]   (default: build/web-deps)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${1:-build/web-deps}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
PREFIX=$OUT/prefix
SRC=$OUT/src
mkdir -p "$PREFIX" "$SRC"

source scripts/web-env.sh

# apt-get source needs a deb-src entry for the suite the machine runs.
ensure_deb_src() {
  if apt-get source --print-uris -qq pugixml >/dev/null 2>&1; then return 0; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "web build: apt-get source needs a deb-src entry; as root this script adds one" >&2
    exit 1
  fi
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat >/etc/apt/sources.list.d/broadside-deb-src.sources <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
}

# Unpacks Debian's source of $1 under $SRC/$1 (once); prints the tree.
fetch_source() {
  local pkg=$1
  if [ ! -f "$SRC/$pkg/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$SRC/$pkg"
    mkdir -p "$SRC/$pkg"
    (cd "$SRC/$pkg" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 &&
      dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    touch "$SRC/$pkg/.unpacked"
  fi
  echo "$SRC/$pkg/tree"
}

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$JOBS" -gt 4 ] && JOBS=4

if [ ! -f "$PREFIX/lib/libpugixml.a" ]; then
  tree=$(fetch_source pugixml)
  emcmake cmake -S "$tree" -B "$OUT/pugixml" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$OUT/pugixml" -j "$JOBS" >/dev/null
  cmake --install "$OUT/pugixml" >/dev/null
  echo "web build: pugixml built"
fi

if [ ! -f "$PREFIX/lib/libBulletDynamics.a" ]; then
  tree=$(fetch_source bullet)
  emcmake cmake -S "$tree" -B "$OUT/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
  cmake --build "$OUT/bullet" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$PREFIX/lib" "$PREFIX/include/bullet"
  find "$OUT/bullet" -name 'lib*.a' \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' \
    -o -name 'libLinearMath.a' \) -exec cp {} "$PREFIX/lib/" \;
  (cd "$tree/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
  echo "web build: Bullet built"
fi

if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  tree=$(fetch_source sqlite3)
  # Debian's source tree generates its single-file build with its own tools.
  if [ ! -f "$tree/sqlite3.c" ]; then
    (cd "$tree" && mkdir -p bld && cd bld && ../configure --disable-tcl >/dev/null &&
      make -j "$JOBS" sqlite3.c >/dev/null)
    cp "$tree/bld/sqlite3.c" "$tree/bld/sqlite3.h" "$tree/"
  fi
  emcmake cmake -S "$ROOT/platform/web/deps/sqlite" -B "$OUT/sqlite" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSQLITE_SOURCE_DIR="$tree" >/dev/null
  cmake --build "$OUT/sqlite" -j "$JOBS" >/dev/null
  cmake --install "$OUT/sqlite" >/dev/null
  echo "web build: SQLite built"
fi

# Header-only libraries come from the machine's Debian packages; linked into
# the prefix one by one, as the whole of /usr/include would shadow
# Emscripten's own C library.
mkdir -p "$PREFIX/include"
for dir in fmt nlohmann stb; do
  if [ ! -d "/usr/include/$dir" ]; then
    echo "web build: /usr/include/$dir is missing; run scripts/deps.sh" >&2
    exit 1
  fi
  ln -sfn "/usr/include/$dir" "$PREFIX/include/$dir"
done
