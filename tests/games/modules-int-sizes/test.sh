#!/usr/bin/env bash
# A size clamped into the largest int instead of refused asks for gigabytes:
# the sanitizer's allocator refuses any single allocation past 1 GiB, so such
# a size fails its case instead of filling the machine's memory.
. "$TESTLIB/check.sh"
refuse_large_allocations 1024
expect_game_pass "the game's own checks pass" "$1" "$2"
finish
