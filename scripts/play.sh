#!/usr/bin/env bash
# Plays the game: the program opens a window where there is a display and
# runs the headless walk otherwise.
set -euo pipefail
BUILD="${1:-build}"
exec "$BUILD/app/broadside"
