#!/usr/bin/env bash
# A Release build laid out by a profile of the game itself. An instrumented
# build plays the whole campaign headless (menus and all ten levels, the
# scripted player at the wheel), counting which branches and calls it takes;
# the final build reads those counts to choose what to inline and how to lay
# out its code. The arithmetic is a plain Release build's: no fast-math, the
# same record. The benchmarks' own code is not trained, and is optimised as
# usual.
#   scripts/pgo-build.sh OUT_DIR TARGET...
# The instrumented build lives beside OUT_DIR (OUT_DIR-train), the counts in
# OUT_DIR-profile; both are made again whenever this runs, so the profile
# always matches the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
shift
train="$out-train"
profile="$out-profile"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

configure() {  # folder, mode
  if [ ! -f "$1/CMakeCache.txt" ]; then
    cmake -S . -B "$1" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DBROADSIDE_PGO="$2" -DBROADSIDE_PGO_DIR="$profile" >/dev/null
  else
    cmake -S . -B "$1" -DBROADSIDE_PGO="$2" -DBROADSIDE_PGO_DIR="$profile" >/dev/null
  fi
}

configure "$train" generate
cmake --build "$train" -j "$jobs" --target broadside
rm -rf "$profile"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
if ! ALSOFT_DRIVERS=null "$train/app/broadside" --campaign --data-dir "$data" \
    >"$train/training.log" 2>&1; then
  tail -n 20 "$train/training.log" >&2
  echo "pgo-build: the training campaign failed; see $train/training.log" >&2
  exit 1
fi
echo "pgo-build: trained on the campaign: $(grep '^campaign won' "$train/training.log" || echo '?')"

configure "$out" use
# The counts are no input the build tool knows of: when they differ from
# those the last build read, everything is compiled again.
sum=$(cd "$profile" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
if [ "$(cat "$out/pgo-profile.sum" 2>/dev/null)" != "$sum" ]; then
  cmake --build "$out" --target clean >/dev/null
fi
cmake --build "$out" -j "$jobs" --target "$@"
echo "$sum" >"$out/pgo-profile.sum"
