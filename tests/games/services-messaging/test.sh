#!/usr/bin/env bash
# A device with a scripted token and links; then a system before the
# notification centre with a token of its own; then a failed registration.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
return { messaging = { token = "fake-token-0123456789abcdef", token_delay_ms = 50 },
	dynamic_links = { ["fakegame://promo"] = "https://game.test/promo/7", ["fakegame://dead"] = false } }
LUA
echo 'return { os_version = "9.3" }' > "$scratch/old.lua"
echo 'return { messaging = { register_error = "no valid aps-environment entitlement" } }' > "$scratch/refused.lua"
log="$scratch/log.txt"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
cat "$log" >&2
check "the token logged by its start and length, plain" 'grep -qx "Messaging registration token: fake-t... (27 chars)" "$log"'
check "never a whole token" '! grep -q "fake-token-0123\|fake-token-second" "$log"'
check "a report without a token" 'grep -qx "Messaging registration token: none" "$log"'
check "the tapped message, plain" 'grep -qx "Message ID: fake-msg-1" "$log"'
check "the one-time set-up once, though both services set up" '[ "$(grep -c "_Bool zfb_initialize()" "$log")" -eq 1 ]'

GAME_STDERR="$scratch/old.txt" expect_game_pass "a system before the notification centre" env MESSAGING_RUN=old DIDO_PLATFORM_ANSWERS="$scratch/old.lua" "$dido" "$game"
cat "$scratch/old.txt" >&2
check "the install's token kept in the app home" 'grep -qE "<string>[0-9a-f]{64}</string>" "$DIDO_APP_HOME/Library/Preferences/messaging.plist"'
# The app home stands for the device's private container: the token and the
# saves in it are the player's alone, not every account's on the machine.
check "the app home is its owner's only" '[ "$(stat -c %a "$DIDO_APP_HOME")" = 700 ]'
xdg="$scratch/xdg"
GAME_STDERR="$scratch/xdg.txt" expect_game_pass "the default app home" env -u DIDO_APP_HOME XDG_DATA_HOME="$xdg" \
	MESSAGING_RUN=old DIDO_PLATFORM_ANSWERS="$scratch/old.lua" "$dido" "$game"
check "the token kept in the default app home" '[ -f "$xdg/dido-app/Library/Preferences/messaging.plist" ]'
check "the folders made for the default app home are their owner's only" \
	'[ "$(stat -c %a "$xdg")" = 700 ] && [ "$(stat -c %a "$xdg/dido-app")" = 700 ]'

GAME_STDERR="$scratch/refused.txt" expect_game_pass "a failed registration" env MESSAGING_RUN=refused DIDO_PLATFORM_ANSWERS="$scratch/refused.lua" "$dido" "$game"
cat "$scratch/refused.txt" >&2
check "the failure, plain" 'grep -qx "Unable to register for remote notifications: no valid aps-environment entitlement" "$scratch/refused.txt"'
finish
