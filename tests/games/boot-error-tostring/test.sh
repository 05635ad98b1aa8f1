# An unprintable error value in each place the boot runs game code: the error
# screen shows a stand-in text and the traceback, and the game is not booted
# again until the screen is left (a termination signal's quit leaves it).
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

for where in conf main load update; do
	out="$tmp/out-$where.txt"
	RAISE_IN=$where DIDO_MAX_BOOT_CYCLES=1 run_until_line "$out" "^screen: " "$dido" "$game"
	cat "$out"
	check "$where: the error is printed with a stand-in text" 'grep -qx "Error: (error object is a table value)" "$out"'
	check "$where: the screen shows it" 'grep -q "^screen: Error$" "$out" && grep -qx "(error object is a table value)" "$out"'
	check "$where: and the traceback" 'grep -qx "Traceback" "$out"'
	check "$where: booted once, left by the quit (exit $status)" '[ "$(grep -cx booted "$out")" -eq 1 ] && [ $status -eq 0 ]'
done
finish
