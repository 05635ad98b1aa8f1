#!/usr/bin/env bash
# Gamma-correct rendering on desktop GL, on OpenGL ES 3 through EGL's
# offscreen (linear) surfaces, and on OpenGL ES 3 in an X window.
. "$TESTLIB/check.sh"
DIDO_TEST_PROFILE=desktop expect_game_pass "desktop GL" "$1" "$2"
DIDO_TEST_PROFILE=es3 DIDO_GRAPHICS_USE_OPENGLES=1 expect_game_pass "OpenGL ES 3" "$1" "$2"
SDL_VIDEODRIVER=x11 DIDO_TEST_PROFILE=es3-x11 DIDO_GRAPHICS_USE_OPENGLES=1 \
	expect_game_pass "OpenGL ES 3 in an X window" "$TESTLIB/xvfb.sh" "$1" "$2"
finish
