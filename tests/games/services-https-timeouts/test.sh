#!/usr/bin/env bash
# Stalling loopback servers (test.sh's own CA, trusted through
# DIDO_HTTPS_CA_FILE) against a whole time-out, long enough that the quick
# and the trickling answers of a loaded machine come in time, and a fractional one.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
. "$TESTLIB/tls.sh"
tls="$scratch/tls"
mkdir -p "$tls"
cd "$tls"
make_ca trusted
python3 "$game/stall_server.py" trusted.pem trusted.key "$tls/ports" & server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 200); do [ -f "$tls/ports" ] && break; sleep 0.05; done
read -r https_port silent_port < "$tls/ports"
cd "$scratch"

sig='int zhttps_create_request_https\(const char \*, const char \*, const char \*\)_block_invoke'
for timeout in 4 0.5; do
	echo "return { https = { timeout_s = $timeout } }" > "$scratch/answers.lua"
	log="$scratch/log-$timeout.txt"
	GAME_STDERR="$log" expect_game_pass "timeout_s $timeout" env TIMEOUT_S=$timeout \
		HTTPS_PORT="$https_port" SILENT_PORT="$silent_port" \
		DIDO_HTTPS_CA_FILE="$tls/trusted-ca.pem" DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
	cat "$log" >&2
	check "timeout_s $timeout: each stall logged as timed out" \
		'[ "$(grep -cE "^\([0-9]+\.[0-9]{6}\) $sig - HTTPS error: code:-1001 url:https://127.0.0.1:[0-9]+/" "$log")" -eq 3 ]'
done
finish
