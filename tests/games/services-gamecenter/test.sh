#!/usr/bin/env bash
# A player who sees the sign-in screen first; one rejected achievement id, one
# failed sync. The log must carry the Part's lines.
# The answers come late enough that a loaded machine still sees a request
# pending right after it is made.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
return { gamekit = { signin = "ui_then_ok", delay_ms = 200, reject_ids = {"bad"},
	load_achievements = { {error = "The Internet connection appears to be offline."} } } }
LUA
log="$scratch/log.txt"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
cat "$log" >&2
check "initialize: its plain line" 'grep -qx "@gkw_initialize" "$log"'
check "the rejected id" 'grep -qE "^\([0-9]+\.[0-9]{6}\) -\[GameCenterW submitAchievement:percentComplete:completionBanner:\] - invalid achievement id bad$" "$log"'
check "the failed sync" 'grep -qE "^\([0-9]+\.[0-9]{6}\) -\[GameCenterW asyncLoadAchievements\]_block_invoke - Error loading achievements: The Internet connection appears to be offline.$" "$log"'
check "the player's achievements kept in the app home" 'grep -q "<key>scores</key>" "$DIDO_APP_HOME/Library/GameKit/gamekit.plist"'
finish
