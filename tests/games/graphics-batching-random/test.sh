#!/usr/bin/env bash
# The same random scenes on OpenGL ES 3 (what the device runs), ES 2 and
# desktop GL, the last also gamma-correct.
. "$TESTLIB/check.sh"
DIDO_GRAPHICS_USE_OPENGLES=1 DIDO_TEST_NAME=graphics-batching-random-es3 expect_game_pass "OpenGL ES 3" "$1" "$2"
DIDO_GRAPHICS_USE_OPENGLES=1 MESA_GLES_VERSION_OVERRIDE=2.0 DIDO_TEST_NAME=graphics-batching-random-es2 \
	expect_game_pass "OpenGL ES 2" "$1" "$2"
DIDO_GRAPHICS_USE_OPENGLES=0 DIDO_TEST_NAME=graphics-batching-random-gl expect_game_pass "desktop OpenGL" "$1" "$2"
DIDO_GRAPHICS_USE_OPENGLES=0 DIDO_TEST_GAMMA=1 DIDO_TEST_NAME=graphics-batching-random-gamma \
	expect_game_pass "desktop OpenGL, gamma-correct" "$1" "$2"
finish
