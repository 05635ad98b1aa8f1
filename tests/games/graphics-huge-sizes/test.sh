#!/usr/bin/env bash
# Sizes past this machine's memory must be refused before anything is
# allocated: under the sanitizer any single allocation past 1 GiB ends the
# run, so a size that is tried instead of refused fails the test without
# filling the machine's memory.
. "$TESTLIB/check.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=1024"
expect_game_pass "the game's own checks pass" "$1" "$2"
finish
