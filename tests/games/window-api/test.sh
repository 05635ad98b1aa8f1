#!/usr/bin/env bash
# The boxes' answers, one per box in order.
. "$TESTLIB/check.sh"
DIDO_MESSAGEBOX_REPLY=2,enter,escape,none expect_game_pass "the game's own checks pass" "$1" "$2"
finish
