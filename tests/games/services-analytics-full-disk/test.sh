#!/usr/bin/env bash
# The events file's folder is a 256 KiB tmpfs the game fills. Mounting needs
# root; where it is impossible the test is skipped.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

mount_small_disk "$DIDO_APP_HOME/Library/Analytics"
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
