#!/usr/bin/env bash
# OpenGL ES 3 (what the device runs) and desktop GL.
. "$TESTLIB/check.sh"
DIDO_GRAPHICS_USE_OPENGLES=1 DIDO_TEST_NAME=graphics-thread-drop-es3 expect_game_pass "OpenGL ES 3" "$1" "$2"
DIDO_GRAPHICS_USE_OPENGLES=0 DIDO_TEST_NAME=graphics-thread-drop-gl expect_game_pass "desktop OpenGL" "$1" "$2"
finish
