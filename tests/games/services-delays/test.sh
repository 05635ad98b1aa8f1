#!/usr/bin/env bash
# Answers that put work off far past any run (a huge number, infinity): the
# work waits, it neither runs at once nor wraps the queues' clock.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
return {
	remote_config = { delay_ms = 1e300 },
	events = {
		{ at_ms = 1e300, type = "user_activity", url = "https://game.test/huge" },
		{ at_ms = 1/0, type = "user_activity", url = "https://game.test/infinite" },
		{ at_ms = 9e18, type = "user_activity", url = "https://game.test/past-the-clock" },
	},
}
LUA
expect_game_pass "the game's own checks pass" env DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
finish
