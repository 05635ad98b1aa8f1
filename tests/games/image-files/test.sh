# The shared image fixtures (tools/make_image_fixtures.py) become the game's files.
dido=$1
game=$2
mkdir -p "$DIDO_APP_HOME"
cp -r "$TESTLIB/../fixtures/image" "$game/fixtures"
DIDO_MAX_BOOT_CYCLES=1 "$dido" "$game"
