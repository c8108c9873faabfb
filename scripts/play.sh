#!/usr/bin/env bash
# Plays the game: a window where there is a display, the headless demo otherwise.
set -euo pipefail
BUILD="${1:-build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$BUILD/app/broadside-desktop" ]; then
  exec "$BUILD/app/broadside-desktop"
fi
exec "$BUILD/app/broadside" --headless
