# The silent module, reached two ways: no device opens (an unknown OpenAL
# driver), and a device that offers too few sources. Each reason reaches
# standard output and the game runs to the end.
dido=$1
game=$2
tmp=$3
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
. "$TESTLIB/check.sh"

out=$(ALSOFT_DRIVERS=bogus DIDO_MAX_BOOT_CYCLES=3 "$dido" "$game" 2>/dev/null)
printf '%s\n' "$out"
check "no device: the reason on standard output" 'printf "%s\n" "$out" | grep -qx "Could not open device."'
check "no device: the game passes" 'printf "%s\n" "$out" | grep -qE "^[0-9]+ passed, 0 failed$"'

printf '[general]\nsources = 3\n' > "$tmp/three-sources.conf"
out=$(ALSOFT_DRIVERS=null ALSOFT_CONF="$tmp/three-sources.conf" DIDO_MAX_BOOT_CYCLES=3 "$dido" "$game" 2>/dev/null)
printf '%s\n' "$out"
check "three sources: the reason on standard output" 'printf "%s\n" "$out" | grep -qx "Could not generate sources."'
check "three sources: the game passes" 'printf "%s\n" "$out" | grep -qE "^[0-9]+ passed, 0 failed$"'
finish
