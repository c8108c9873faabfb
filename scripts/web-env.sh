# Sourced by the web build scripts: Emscripten's tools and where they look.
# Debian's emcc runs Debian's acorn through whatever node is on PATH, which may
# not look where Debian installs node modules.
if ! command -v emcc >/dev/null 2>&1; then
  echo "web build: emcc is missing; run scripts/deps.sh (Debian package emscripten)" >&2
  exit 1
fi
for dir in /usr/share/nodejs /usr/lib/nodejs; do
  if [ -d "$dir/acorn" ]; then
    export NODE_PATH="$dir${NODE_PATH:+:$NODE_PATH}"
    break
  fi
done
