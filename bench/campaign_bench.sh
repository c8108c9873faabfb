#!/usr/bin/env bash
# The whole campaign, headless, in a Release build: wall time of the ten
# levels and the menus between them, best of a few runs, and how many times
# faster than real time that is.
#   bench/campaign_bench.sh [RELEASE_BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/bench-release}
RUNS=${2:-3}
GENERATOR=$(command -v ninja >/dev/null 2>&1 && echo "-G Ninja" || true)
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-4}" --target broadside >/dev/null 2>&1

best=""
for run in $(seq "$RUNS"); do
  out=$(mktemp)
  start=$(date +%s.%N)
  if ! ALSOFT_DRIVERS=null "$BUILD/app/broadside" --campaign >"$out" 2>/dev/null; then
    cat "$out"
    echo "campaign_bench: the campaign was not won" >&2
    rm -f "$out"
    exit 1
  fi
  end=$(date +%s.%N)
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  played=$(sed -n 's/^campaign won: all ten levels in \([0-9]*\) s of play$/\1/p' "$out")
  rm -f "$out"
  printf 'run %d: %.2f s wall for %s s of play\n' "$run" "$wall" "$played"
  if [ -z "$best" ] || awk -v w="$wall" -v b="$best" 'BEGIN { exit !(w < b) }'; then best=$wall; fi
done
printf 'campaign: best %.2f s wall (target <= 2 s), %.0fx real time\n' "$best" \
  "$(awk -v p="$played" -v b="$best" 'BEGIN { print p / b }')"
