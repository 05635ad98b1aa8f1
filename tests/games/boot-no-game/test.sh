# With no game given and none in the bundle, the engine shows the no-game
# screen, read here off the display it runs on, until the system asks it to
# quit. Without a display it prints why no window opened.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"
mkdir -p "$tmp/emptybundle" "$tmp/fb"
export DIDO_BUNDLE="$tmp/emptybundle" DIDO_MAX_BOOT_CYCLES=1
shot="${DIDO_TEST_ARTIFACTS:-$tmp}/boot-no-game-display.png"

# An interrupt reaches the screen as a quit, which ends its cycle: the one
# cycle allowed, the engine returns 0. (Job control on, so the engine in the
# background is not started with interrupts ignored.)
SDL_VIDEODRIVER=x11 XVFB_FBDIR="$tmp/fb" "$TESTLIB/xvfb.sh" bash -c '
	set -m
	"$1" > "$2/screen.txt" 2>&1 &
	pid=$!
	python3 "$3/screen.py" "$2/fb/Xvfb_screen0" "$4" > "$2/checks.txt"
	kill -INT $pid
	wait $pid
	echo $? > "$2/status.txt"
' _ "$dido" "$tmp" "$game" "$shot"
cat "$tmp/screen.txt" "$tmp/checks.txt"
check "the screen is drawn" 'grep -qE "^[0-9]+ passed, 0 failed$" "$tmp/checks.txt"'
check "it ran until asked to quit" '[ "$(cat "$tmp/status.txt")" = 0 ]'
check "without an error" '! grep -q "Error" "$tmp/screen.txt"'

SDL_VIDEODRIVER=dummy "$dido" > "$tmp/headless.txt" 2>&1
status=$?
cat "$tmp/headless.txt"
check "without a display the window error is printed" 'grep -q "^Error: .*Could not set window mode$" "$tmp/headless.txt"'
check "and the cycle ends" '[ $status -eq 0 ]'
finish
