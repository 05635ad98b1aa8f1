# A game's error handler that itself fails: the game's error is still printed,
# with the traceback of where it happened, and so is the handler's failure.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

for how in raises unprintable yields indexes; do
	for where in main load update; do
		out="$tmp/out-$how-$where.txt"
		HANDLER=$how RAISE_IN=$where DIDO_MAX_BOOT_CYCLES=2 timeout 60 "$dido" "$game" >"$out" 2>&1
		status=$?
		cat "$out"
		check "$how/$where: the game's error is printed" 'grep -q "^Error: main.lua:[0-9]*: game failed in $where$" "$out"'
		check "$how/$where: with where it happened" 'grep -q "main.lua:[0-9]*: in function .fail." "$out"'
		check "$how/$where: and the handler's own failure" 'grep -q "^Error in the error handler: " "$out"'
		check "$how/$where: the game boots again (exit $status)" '[ "$(grep -cx booted "$out")" -eq 2 ] && [ $status -eq 0 ]'
	done
done
check "raises: the handler's message is given" 'grep -q "^Error in the error handler: main.lua:[0-9]*: handler broke$" "$tmp/out-raises-load.txt"'
check "unprintable: with a stand-in text" 'grep -qx "Error in the error handler: (error object is a table value)" "$tmp/out-unprintable-load.txt"'

# Past every handler: the engine itself prints what the boot script raised.
out="$tmp/out-noxpcall.txt"
HANDLER=noxpcall RAISE_IN=load DIDO_MAX_BOOT_CYCLES=2 timeout 60 "$dido" "$game" >"$out" 2>&1
status=$?
cat "$out"
check "an error value that is no text is named (exit $status)" '[ "$(grep -cx "(error object is a table value)" "$out")" -eq 2 ] && [ $status -eq 0 ]'
finish
