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

store="$DIDO_APP_HOME/Library/GameKit/gamekit.plist"
rm -f "$store"
mkdir "$store"
echo 'return { gamekit = { delay_ms = 20 } }' > "$scratch/unwritable.lua"
GAME_STDERR="$log" expect_game_pass "a game service that cannot keep the player's data" \
	env GAMECENTER_RUN=unwritable DIDO_PLATFORM_ANSWERS="$scratch/unwritable.lua" "$dido" "$game"
cat "$log" >&2
check "the unlock's failure logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) -\[GameCenterW submitAchievement:percentComplete:completionBanner:\]_block_invoke - Error submitting achievements: .+$" "$log"'
check "the score's failure logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) -\[GameCenterW submitScore:forLeaderboard:\]_block_invoke - Error submitting score of 5 to board.high$" "$log"'
finish
