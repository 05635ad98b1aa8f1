#!/usr/bin/env bash
# Two links scheduled in the answers; the log must carry the documented lines
# and none of the links' tokens.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
-- Both arrive shortly after the first service call (the game's first).
return {
	events = {
		{ at_ms = 3000, type = "user_activity", url = "https://game.test/invite/42?token=SECRET-INVITE" },
		{ at_ms = 3100, type = "user_activity", url = "https://user:SECRET-PASS@game.test/shop/1?token=SECRET-SHOP" },
		-- Another app's link text: its line breaks must not forge log lines.
		{ at_ms = 3200, type = "user_activity", url = "https://game.test/shop/2\nFORGED-LINE\r\n(1.000000) forged - line" },
	},
}
LUA
log="$scratch/log.txt"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
cat "$log" >&2

prefix='^\([0-9]+\.[0-9]{6}\) '
activity='-\[ZDeepLink application:continueUserActivity:restorationHandler:\] - '
check "initialised, with the common prefix" 'grep -qE "${prefix}_Bool zdeeplink_initialize\(void\) - zdeeplink initialized$" "$log"'
check "each link logged without its query" \
	'grep -qE "${prefix}${activity}ZDeepLink : activity type:NSUserActivityTypeBrowsingWeb url:https://game.test/invite/42$" "$log"'
check "the refused link logged with the filter" \
	'grep -qE "${prefix}${activity}ZDeepLink : url https://game.test/shop/1 did not match filter /invite/$" "$log"'
check "a link's line breaks never start a log line of their own" '! grep -qE "^(FORGED-LINE|\(1\.000000\) forged)" "$log"'
check "the link with line breaks logged on its one line, escaped" \
	'grep -qE "${prefix}${activity}ZDeepLink : activity type:NSUserActivityTypeBrowsingWeb url:https://game.test/shop/2\\\\nFORGED-LINE\\\\r\\\\n\(1.000000\) forged - line$" "$log"'
check "no token, password or query in the log" '! grep -qE "SECRET|token=" "$log"'
finish
