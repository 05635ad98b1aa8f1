# The sound and video fixtures (written by the build) become the game's files.
# The game ends with a plain os.exit while the workers run; it runs several
# times (DIDO_EXIT_RUNS, 8 by default), since a worker left running only
# sometimes meets OpenAL's teardown.
dido=$1
game=$2
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
cp "$DIDO_VIDEO_FIXTURES/av.ogv" "$game/fixtures/"
. "$TESTLIB/check.sh"
expect_clean_exits "${DIDO_EXIT_RUNS:-8}" "exiting with sources playing" "$dido" "$game"
finish
