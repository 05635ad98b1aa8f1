#!/usr/bin/env bash
# The video fixtures (written by the build) become the game's files. Under the
# sanitizer no single allocation may pass 64 MiB: a larger one fails, as on a
# device out of memory, and the engine must turn that into a Lua error.
cp -r "$DIDO_VIDEO_FIXTURES" "$2/fixtures"
. "$TESTLIB/check.sh"
refuse_large_allocations 64
expect_game_pass "the game's own checks pass" "$1" "$2"
# Drawing after close once more, with the GL libraries free to be unloaded
# (the test games otherwise keep every library mapped; the leak check, which
# needs that, is off for this run).
cp "$2/testing.lua" "$2/closed/"
LD_PRELOAD= ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" expect_game_pass "drawing after close, libraries unloadable" "$1" "$2/closed"
finish
