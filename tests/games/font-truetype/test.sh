# A font file from the system's Vera family beside the game; the contact
# sheet the game encodes is kept beside the test log.
dido=$1
game=$2
tmp=$3
mkdir -p "$game/fonts"
cp /usr/share/fonts/truetype/ttf-bitstream-vera/VeraMono.ttf "$game/fonts/Vera Mono.ttf"
. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$dido" "$game"
sheet=$(find "$DIDO_APP_HOME" -name contact-sheet.png | head -1)
check "the contact sheet was written" '[ -n "$sheet" ]'
if [ -n "$sheet" ]; then
	out="$(dirname "$dido")/Testing/artifacts/font-truetype"
	mkdir -p "$out" && cp "$sheet" "$out/"
fi
finish
