#!/usr/bin/env bash
# A fake app configuration (no real ids); the log must show its keys by name
# and length only, and the family's set-up line once.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/app-config.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>api_key</key>
	<string>FAKE-API-KEY-0000</string>
	<key>app_id</key>
	<string>1:000000000000:ios:fake</string>
	<key>project_id</key>
	<string>fake-project</string>
</dict>
</plist>
PLIST
log="$scratch/log.txt"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env DIDO_APP_CONFIG="$scratch/app-config.plist" "$dido" "$game"
cat "$log" >&2
check "the configuration logged by key and length" \
	'grep -qx "app configuration: api_key <17 chars>, app_id <23 chars>, project_id <12 chars>" "$log"'
check "no configuration value in the log" '! grep -qE "FAKE-API|ios:fake|fake-project" "$log"'
check "set-up logs the collection switch once" \
	'[ "$(grep -cE "^\([0-9]+\.[0-9]{6}\) _Bool zfb_initialize\(\) - crash report collection: 1$" "$log")" -eq 1 ]'
check "a parameter is not logged" '! grep -q "some value" "$log"'
check "the switch is kept in the app home" \
	'grep -A1 "<key>collection_enabled</key>" "$DIDO_APP_HOME/Library/Preferences/crashreports.plist" | grep -q "<false/>"'
check "one line per event" '[ "$(wc -l < "$DIDO_APP_HOME/Library/Analytics/events.jsonl")" -eq 5 ]'
check "every line is JSON" 'python3 -c "import json,sys; [json.loads(l) for l in open(sys.argv[1], encoding=\"utf-8\")]" "$DIDO_APP_HOME/Library/Analytics/events.jsonl"'
finish
