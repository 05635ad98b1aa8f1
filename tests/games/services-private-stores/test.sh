#!/usr/bin/env bash
# The app home stands for the device's private container: the folders and
# files the services' stores make in it are their owner's only, whatever the
# umask lets through.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
umask 022
cat /etc/ssl/certs/ca-certificates.crt > "$scratch/extra-ca.pem" 2>/dev/null || : > "$scratch/extra-ca.pem"
GAME_STDERR="$scratch/log.txt" expect_game_pass "every store writes" \
	env DIDO_HTTPS_CA_FILE="$scratch/extra-ca.pem" "$dido" "$game"
home=$DIDO_APP_HOME
for made in "Library/Mobile Documents/icloud-kvs.plist" Library/GameKit/gamekit.plist \
	Library/Analytics/events.jsonl Library/Preferences/messaging.plist Library/Caches/https-trusted-cas.pem; do
	check "$made written" '[ -f "$home/$made" ]'
done
check "every folder in the app home is its owner's only" \
	'[ -z "$(find "$home" -type d ! -perm 700 -printf "%m %p\n" | tee /dev/stderr)" ]'
check "every file in the app home is its owner's only" \
	'[ -z "$(find "$home" -type f ! -perm 600 -printf "%m %p\n" | tee /dev/stderr)" ]'
finish
