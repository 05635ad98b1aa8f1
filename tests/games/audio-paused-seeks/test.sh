# A mixer that takes 64 samples at a time, so a moment played by mistake
# shows within a few thousand tries. The sound fixtures become the game's files.
dido=$1
game=$2
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
printf '[general]\nperiod_size=64\nperiods=2\n' > "$3/alsoft.conf"
export ALSOFT_CONF="$3/alsoft.conf"
. "$TESTLIB/check.sh"
expect_game_pass "the game's own checks pass" "$dido" "$game"
finish
