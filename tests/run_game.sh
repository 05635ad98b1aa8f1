#!/usr/bin/env bash
# Runs one test game with the real executable, headless, in its own temporary app home.
# A game folder may hold test.sh to set the stage itself (bundles, archives);
# it is called with the executable, the copied game folder and the scratch folder,
# and can source $TESTLIB/check.sh for its checks.
set -u
dido=$1
src=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

export TESTLIB="$here/lib"
export DIDO_APP_HOME="$tmp/home"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
unset LUA_PATH LUA_CPATH LUA_INIT DIDO_BUNDLE

mkdir -p "$tmp/game"
cp -r "$src/." "$tmp/game/"
cp "$here/lib/testing.lua" "$tmp/game/testing.lua"
cd "$tmp"

if [ -f "$tmp/game/test.sh" ]; then
	bash "$tmp/game/test.sh" "$dido" "$tmp/game" "$tmp"
	exit $?
fi

# A game that keeps failing is booted again and again: stop after a few cycles,
# and count the run as passed only when the game itself reported so.
DIDO_MAX_BOOT_CYCLES=${DIDO_MAX_BOOT_CYCLES:-10} "$dido" "$tmp/game" 2>&1 | tee "$tmp/output.txt"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] && grep -qE '^[0-9]+ passed, 0 failed' "$tmp/output.txt"
