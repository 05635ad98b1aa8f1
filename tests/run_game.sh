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
# Screenshots a game saves land beside the test log.
export DIDO_TEST_NAME=$(basename "$src")
[ -n "${DIDO_TEST_ARTIFACTS:-}" ] && mkdir -p "$DIDO_TEST_ARTIFACTS"
export DIDO_APP_HOME="$tmp/home"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
[ -f "$src/x11" ] && export SDL_VIDEODRIVER=x11
# Message boxes are logged and answered, never waited on.
export DIDO_MESSAGEBOX_LOG="$tmp/messageboxes.log"
export LSAN_OPTIONS="suppressions=$here/lib/lsan.supp:print_suppressions=0"
# The optional third argument is a library to preload (test builds keep the
# GL drivers loaded to the end with it).
if [ -n "${3:-}" ]; then
	export LD_PRELOAD="$3"
	export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:verify_asan_link_order=0"
fi
# The leak check reads each thread's dynamic TLS from what it saw of
# __tls_get_addr; with Mesa's drivers loaded that record can hold a bogus block
# (the check then crashes at exit, depending on the build's layout). Without
# it, dynamic TLS is still reached through the thread's own DTV.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:intercept_tls_get_addr=0"
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
unset LUA_PATH LUA_CPATH LUA_INIT DIDO_BUNDLE

mkdir -p "$tmp/game"
cp -r "$src/." "$tmp/game/"
cp "$here/lib/testing.lua" "$here/lib/services.lua" "$here/lib/sweep.lua" "$here/lib/temporaries.lua" "$tmp/game/"
cd "$tmp"

xserver=()
[ "$SDL_VIDEODRIVER" = x11 ] && xserver=("$here/lib/xvfb.sh")

if [ -f "$tmp/game/test.sh" ]; then
	"${xserver[@]}" bash "$tmp/game/test.sh" "$dido" "$tmp/game" "$tmp"
	exit $?
fi

# A game that keeps failing stops after a few boot cycles; it passes only when
# it reported so itself.
. "$here/lib/check.sh"
expect_game_pass "the game's own checks pass" "${xserver[@]}" "$dido" "$tmp/game"
finish
