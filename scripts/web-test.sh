#!/usr/bin/env bash
# The browser stage of make test: builds the page (make web) and plays it in
# headless Chromium (tests/web/*.test.mjs). Where Emscripten, Chromium or
# node cannot be had (not root, no sudo), it says so and skips.
# Usage: scripts/web-test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}

missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emscripten)
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Browser tests skipped: missing ${missing[*]} (scripts/deps.sh installs them as root;" \
    "otherwise: sudo apt-get install -y ${missing[*]} node-acorn dpkg-dev)"
  exit 0
fi

bash scripts/web-build.sh "$BUILD"
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
# Bounded: a stuck browser fails the stage instead of holding CI.
BROADSIDE_WEB_DIR="$PWD/$BUILD/web" BROADSIDE_WEB_TREE="$PWD/$BUILD/web-cmake" timeout 1500 node --test --test-concurrency=1 tests/web/
