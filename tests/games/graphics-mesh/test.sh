#!/usr/bin/env bash
# The same scenes on OpenGL ES (what the device runs) and on desktop GL.
. "$TESTLIB/check.sh"
DIDO_GRAPHICS_USE_OPENGLES=1 DIDO_TEST_NAME=graphics-mesh-es expect_game_pass "OpenGL ES" "$1" "$2"
DIDO_GRAPHICS_USE_OPENGLES=0 DIDO_TEST_NAME=graphics-mesh-gl expect_game_pass "desktop OpenGL" "$1" "$2"
finish
