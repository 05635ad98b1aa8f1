#!/usr/bin/env bash
# The same checks on desktop GL, on OpenGL ES 3 and on OpenGL ES 2 (Mesa's
# version override), each a game run of its own.
. "$TESTLIB/check.sh"
DIDO_TEST_PROFILE=desktop expect_game_pass "desktop GL" "$1" "$2"
DIDO_TEST_PROFILE=es3 DIDO_GRAPHICS_USE_OPENGLES=1 expect_game_pass "OpenGL ES 3" "$1" "$2"
DIDO_TEST_PROFILE=es2 DIDO_GRAPHICS_USE_OPENGLES=1 MESA_GLES_VERSION_OVERRIDE=2.0 expect_game_pass "OpenGL ES 2" "$1" "$2"
finish
