#!/usr/bin/env bash
# OpenGL ES 3 (what the device runs) and desktop GL; a boot that reloads the
# kept objects must not report a failure on standard output behind the game's back.
. "$TESTLIB/check.sh"
for profile in es3:1 gl:0; do
	rm -rf "$DIDO_APP_HOME"
	out=$(DIDO_GRAPHICS_USE_OPENGLES=${profile#*:} DIDO_TEST_NAME=graphics-restart-${profile%:*} \
		DIDO_MAX_BOOT_CYCLES=3 "$1" "$2")
	rc=$?
	printf '%s\n' "$out"
	check "${profile%:*}: the game's own checks pass" '[ $rc -eq 0 ] && printf "%s\n" "$out" | grep -qE "^[0-9]+ passed, 0 failed$"'
	check "${profile%:*}: no reload failed" '! printf "%s\n" "$out" | grep -q "Could not reload"'
done
finish
