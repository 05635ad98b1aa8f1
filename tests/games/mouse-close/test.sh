#!/usr/bin/env bash
# Each case quits with a cursor set; the engine must close every boot cycle
# cleanly and return 0 after the last.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

# run CASE CYCLES: the game's output in $tmp/CASE.txt, its exit status in $status.
run() {
	rm -rf "$DIDO_APP_HOME"
	CURSOR_CASE=$1 DIDO_MAX_BOOT_CYCLES=$2 "$dido" "$game" > "$tmp/$1.txt" 2>&1
	status=$?
	cat "$tmp/$1.txt"
}

run image 1
check "an image cursor set at quit: clean exit" '[ $status -eq 0 ] && grep -qx "image boot 1 set image" "$tmp/image.txt"'

run system 1
check "a system cursor set at quit: clean exit" '[ $status -eq 0 ] && grep -qx "system boot 1 set hand" "$tmp/system.txt"'

run cycles 3
check "three boots with cursors set, each boot closes" '[ $status -eq 0 ] && [ "$(grep -c "^cycles boot [123] set " "$tmp/cycles.txt")" -eq 3 ]'

run kept 2
check "a cursor kept over a restart is set again" '[ $status -eq 0 ] && grep -qx "kept boot 2 set image" "$tmp/kept.txt"'
finish
