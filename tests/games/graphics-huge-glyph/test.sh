#!/usr/bin/env bash
# The sanitizer's allocator refuses any single allocation past 256 MiB: a
# glyph rendered before it is refused fails its case instead of taking a
# gigabyte.
. "$TESTLIB/check.sh"
refuse_large_allocations 256
expect_game_pass "the game's own checks pass" "$1" "$2"
finish
