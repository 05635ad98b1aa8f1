#!/usr/bin/env bash
# A user outside the EEA; after the first successful calls, one failure each.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
return { consent = { region = "not_eea",
	update = { {}, {}, {}, {}, {}, {}, {error = "The network is down."} },
	form = { {}, {error = "No form available."} },
	options = { {}, {error = "No options form."} } } }
LUA
log="$scratch/log.txt"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
cat "$log" >&2
check "a parameter logged by key and length only" \
	'grep -qE "^\([0-9]+\.[0-9]{6}\) void zgump_set_service_param\(const char \*, const char \*\) - zgump_set_service_param:gump_key with value:<12 chars>$" "$log"'
check "no parameter value in the log" '! grep -q "SECRET" "$log"'
check "set-up logged once, then skipped" 'grep -qE "_Bool zgump_init_service\(void\) - zgump_init_service, finished$" "$log" && grep -q "already initialized, skipping" "$log"'
check "the failed update logged" 'grep -qE "int zgump_create_request_sync_consent_status\(void\)_block_invoke - getting the consent status failed: The network is down.$" "$log"'
check "the early form refused with its line" 'grep -q "zgump_create_request_sync_consent_status must be called before this function" "$log"'
finish
