#!/usr/bin/env bash
# The order of contexts tried: ES 3.0, ES 2.0, desktop GL 2.1 when ES is
# preferred (as on the device), desktop first otherwise.
dido=$1
game=$2
. "$TESTLIB/check.sh"
DIDO_GRAPHICS_USE_OPENGLES=1 DIDO_EXPECT="OpenGL ES 3" expect_game_pass "ES preferred: ES 3" "$dido" "$game"
DIDO_GRAPHICS_USE_OPENGLES=0 DIDO_EXPECT=desktop expect_game_pass "desktop first" "$dido" "$game"
# Mesa refuses an ES 3 context under this override: ES 2.0 is next.
MESA_GLES_VERSION_OVERRIDE=2.0 DIDO_GRAPHICS_USE_OPENGLES=1 DIDO_EXPECT="OpenGL ES 2.0" \
	expect_game_pass "ES 3 refused: ES 2.0" "$dido" "$game"
# On X11 the ES context comes from EGL, as on the device.
SDL_VIDEODRIVER=x11 SDL_VIDEO_X11_FORCE_EGL=1 DIDO_GRAPHICS_USE_OPENGLES=1 DIDO_EXPECT="OpenGL ES 3" \
	expect_game_pass "ES 3 on X11" "$TESTLIB/xvfb.sh" "$dido" "$game"
SDL_VIDEODRIVER=x11 DIDO_EXPECT=desktop expect_game_pass "desktop GL on X11" "$TESTLIB/xvfb.sh" "$dido" "$game"
finish
