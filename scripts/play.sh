#!/usr/bin/env bash
# Plays the game: the program opens a window where there is a display and
# runs the headless walk otherwise. Arguments after the build folder go to
# the program.
set -euo pipefail
BUILD="${1:-build}"
shift || true
exec "$BUILD/app/broadside" "$@"
