#!/usr/bin/env bash
# Runs a command on a private X server of its own, started and stopped here.
# With XVFB_FBDIR set, the server keeps its screen there as an XWD file
# (Xvfb_screen0) that a test can read. -noreset: by default the server resets
# when its last client leaves, and a game booting again at that moment finds
# no display.
set -u
dfile=$(mktemp)
fbdir=()
[ -n "${XVFB_FBDIR:-}" ] && fbdir=(-fbdir "$XVFB_FBDIR")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset "${fbdir[@]}" 3>"$dfile" 2>/dev/null &
xpid=$!
for _ in $(seq 200); do
	[ -s "$dfile" ] && break
	sleep 0.05
done
if [ ! -s "$dfile" ]; then
	echo "Xvfb did not start" >&2
	kill "$xpid" 2>/dev/null
	rm -f "$dfile"
	exit 1
fi
export DISPLAY=":$(head -n1 "$dfile")"
rm -f "$dfile"
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $rc
