#!/usr/bin/env bash
# make web: the browser build into <build>/web (index.html, index.js,
# index.wasm, index.data). The libraries it links are built once into
# <build>/web-deps and kept.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
bash scripts/deps.sh
source scripts/web-env.sh
bash scripts/web-deps.sh "$BUILD/web-deps"
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f "$BUILD/web-cmake/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$BUILD/web-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBROADSIDE_WEB_DEPS="$PWD/$BUILD/web-deps/prefix" -DBROADSIDE_WEB_OUT="$PWD/$BUILD/web" >/dev/null
fi
cmake --build "$BUILD/web-cmake" -j "$JOBS" --target broadside_web broadside_wasm_headless
echo "The page is in $BUILD/web/ (make web-serve serves it)"
