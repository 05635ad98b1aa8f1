#!/usr/bin/env bash
# Two HTTPS servers on loopback: one with a certificate from a CA the engine
# is told to trust, one from a CA it does not know. The log must hold the
# documented error lines and no query, token or header value.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
. "$TESTLIB/tls.sh"
tls="$scratch/tls"
mkdir -p "$tls"
cd "$tls"

make_ca trusted
make_ca rogue

python3 "$game/server.py" trusted.pem trusted.key "$tls/port" & server=$!
python3 "$game/server.py" rogue.pem rogue.key "$tls/rogue-port" & rogue=$!
trap 'kill $server $rogue 2>/dev/null' EXIT
for _ in $(seq 100); do [ -f "$tls/port" ] && [ -f "$tls/rogue-port" ] && break; sleep 0.05; done

cat > "$scratch/answers.lua" <<'LUA'
return { https = { max_body_bytes = 4096 } }
LUA
log="$scratch/log.txt"
cd "$scratch"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env \
	HTTPS_PORT="$(cat "$tls/port")" ROGUE_PORT="$(cat "$tls/rogue-port")" \
	DIDO_HTTPS_CA_FILE="$tls/trusted-ca.pem" DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
cat "$log" >&2

sig='int zhttps_create_request_https\(const char \*, const char \*, const char \*\)_block_invoke'
check "failures logged with the prefix and the redacted URL" \
	'grep -qE "^\([0-9]+\.[0-9]{6}\) $sig - HTTPS error: code:-1002 url:http://127.0.0.1:[0-9]+/echo$" "$log"'
check "an untrusted server's failure" \
	'grep -qE "^\([0-9]+\.[0-9]{6}\) $sig - HTTPS error: code:-1202 url:https://127.0.0.1:[0-9]+/echo$" "$log"'
check "skipped header fields logged by name only" 'grep -qxF "HTTPS header field skipped: X-Bad" "$log"'
check "a URL's line breaks never start a log line of their own" '! grep -q "^FORGED-LINE" "$log"'
check "no query, token or header value in the log" '! grep -qE "SECRET|token=|evil" "$log"'

# A plain os.exit while requests are in flight, several times over.
cp "$game/testing.lua" "$game/services.lua" "$game/exiting/"
expect_clean_exits 6 "exiting with requests in flight" env HTTPS_PORT="$(cat "$tls/port")" \
	DIDO_HTTPS_CA_FILE="$tls/trusted-ca.pem" "$dido" "$game/exiting"
finish
