#!/usr/bin/env bash
# make web-serve: serves the browser build on 127.0.0.1 and prints the address.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${1:-build/web}
PORT=${2:-8080}
if ! command -v node >/dev/null 2>&1; then
  echo "web-serve: node is missing; run scripts/deps.sh" >&2
  exit 1
fi
exec node tests/web/server.mjs "$DIR" "$PORT"
