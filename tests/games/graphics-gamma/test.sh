#!/usr/bin/env bash
# Gamma-correct rendering on desktop GL and on OpenGL ES 3. The ES screen
# Mesa gives through EGL here is not sRGB, so only the canvases are read
# back there.
. "$TESTLIB/check.sh"
DIDO_TEST_PROFILE=desktop expect_game_pass "desktop GL" "$1" "$2"
DIDO_TEST_PROFILE=es3 DIDO_GRAPHICS_USE_OPENGLES=1 expect_game_pass "OpenGL ES 3" "$1" "$2"
finish
