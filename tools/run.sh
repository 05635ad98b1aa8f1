#!/usr/bin/env bash
# Sets up, builds the engine and runs it: a game folder or .dido, or the built-in screen.
# Headless machines get a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIDO_TESTS=OFF >/dev/null
cmake --build "$build" --target dido >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
	exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/dido" "$@"
fi
exec "$build/dido" "$@"
