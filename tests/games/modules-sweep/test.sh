# Sound files, a compressed image, a TrueType font and a bitmap font beside the game.
dido=$1
game=$2
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
cp "$TESTLIB/../fixtures/image/compressed/dds_dxt1_mips.dds" "$game/fixtures/"
cp "$TESTLIB/../fixtures/font/seed.fnt" "$game/fixtures/"
cp /usr/share/fonts/truetype/ttf-bitstream-vera/VeraMono.ttf "$game/fixtures/"
# Sizes near the int limits ask for gigabytes, which a device refuses: the
# allocator here refuses them too, as the engine's checks expect.
. "$TESTLIB/check.sh"
refuse_large_allocations 256
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
