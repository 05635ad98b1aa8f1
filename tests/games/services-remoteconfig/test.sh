#!/usr/bin/env bash
# A server whose values change between two fetches, then fails one; two runs
# over one app home. The log must carry both failures' lines. Answers come
# after 200 ms, so a loaded machine still sees each fetch under way.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
return { remote_config = { delay_ms = 200, fetch = {
	{values = {difficulty = "easy", speed = 1.5}},
	{values = {difficulty = "hard", speed = 2, bonus = "on"}},
	{error = "The network connection was lost."} } } }
LUA
export DIDO_PLATFORM_ANSWERS="$scratch/answers.lua"
log="$scratch/first.txt"
RC_RUN=first GAME_STDERR="$log" expect_game_pass "the first run's own checks pass" "$dido" "$game"
cat "$log" >&2
check "the fetch before set-up logged" \
	'grep -qE "^\([0-9]+\.[0-9]{6}\) int zfb_rc_create_request_sync_remote_config\(void\) - RC sync failed: the remote configuration is not set up; call zfb_rc_init_service first$" "$log"'
check "the failed fetch logged" \
	'grep -qE "^\([0-9]+\.[0-9]{6}\) int zfb_rc_create_request_sync_remote_config\(void\)_block_invoke - RC sync failed: The network connection was lost\.$" "$log"'
check "the active values kept in the app home" 'grep -q "<string>hard</string>" "$DIDO_APP_HOME/Library/Preferences/remoteconfig.plist"'
log="$scratch/second.txt"
RC_RUN=second GAME_STDERR="$log" expect_game_pass "the second run's own checks pass" "$dido" "$game"
cat "$log" >&2
finish
