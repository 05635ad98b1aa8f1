#!/usr/bin/env bash
# Every failure is printed in full; the box is shown once.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
MESA_GL_VERSION_OVERRIDE=2.0 MESA_GLES_VERSION_OVERRIDE=1.1 GAME_STDERR="$scratch/err.txt" \
	expect_game_pass "the game's own checks pass" "$dido" "$game"

report() {
	python3 - "$scratch/err.txt" "$DIDO_MESSAGEBOX_LOG" "$1" <<"PY"
import sys
err = open(sys.argv[1]).read()
boxes = open(sys.argv[2]).read().splitlines()
text = ("Unable to create OpenGL window\n"
	"This program requires a graphics card and video drivers which support OpenGL 2.1 or OpenGL ES 2.\n\n"
	"Detected OpenGL version:\n2.0 ")
box = ('messagebox error detached title="Unable to create OpenGL window" '
	'message="This program requires a graphics card and video drivers which support OpenGL 2.1 or OpenGL ES 2.'
	'\\n\\nDetected OpenGL version:\\n2.0 ')
if sys.argv[3] == "printed":
	sys.exit(0 if err.count(text) == 2 else 1)
sys.exit(0 if len(boxes) == 1 and boxes[0].startswith(box) else 1)
PY
}
check "the report is printed at each failure" 'report printed'
check "one box for both" 'report box'
[ "$failed" -eq 0 ] || cat "$scratch/err.txt" "$DIDO_MESSAGEBOX_LOG"
finish
