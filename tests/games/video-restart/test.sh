#!/usr/bin/env bash
# The video fixtures (written by the build) become the game's files.
cp -r "$DIDO_VIDEO_FIXTURES" "$2/fixtures"
. "$TESTLIB/check.sh"
DIDO_MAX_BOOT_CYCLES=2 expect_game_pass "the game's own checks pass" "$1" "$2"
finish
