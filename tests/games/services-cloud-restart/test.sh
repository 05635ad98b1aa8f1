#!/usr/bin/env bash
# One app home, one run of the game per step, each with its own answers.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
store="$DIDO_APP_HOME/Library/Mobile Documents/icloud-kvs.plist"
log="$scratch/log.txt"
push='int zcloud_create_request_push_slot\(const char \*, int, const char \*, _Bool\)_block_invoke'
delete='int zcloud_create_request_delete_file\(const char \*\)_block_invoke'

run_step() { # step answers
	echo "return $2" > "$scratch/answers.lua"
	GAME_STDERR="$log" expect_game_pass "$1" env STEP="$1" DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
	cat "$log" >&2
}

# The initialisation synchronizes twice, then each push or removal once.
run_step one-failed-sync '{ icloud = { synchronize = {true, true, false} } }'
check "the failed synchronize logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) $push - error syncrhonizing store$" "$log"'
run_step every-sync-fails '{ icloud = { synchronize = {true, true, false, false, false, false} } }'
check "every failed synchronize logged" '[ "$(grep -c "error syncrhonizing store" "$log")" -eq 4 ]'
run_step read-back '{}'
check "the refused value logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) $push - could not save store$" "$log"'
run_step after-refused-value '{}'

# A folder where the store file should be: nothing can replace it.
rm -f "$store"
mkdir "$store"
run_step unwritable '{}'
check "the refused removal logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) $delete - could not save store$" "$log"'
check "the refused push logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) $push - could not save store$" "$log"'
finish
