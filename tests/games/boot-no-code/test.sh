# An archive whose files sit in a subfolder has no code to run.
dido=$1 game=$2 tmp=$3
mkdir -p "$tmp/pack/inner"
cp "$game/main.lua" "$tmp/pack/inner/main.lua"
(cd "$tmp/pack" && zip -qr "$tmp/nested.dido" inner)
# The error screen then waits; an interrupt reaches it as a quit, which ends the cycle.
DIDO_MAX_BOOT_CYCLES=1 timeout -s INT 3 "$dido" "$tmp/nested.dido" > "$tmp/out.txt" 2>&1
cat "$tmp/out.txt"
. "$TESTLIB/check.sh"
check "no code message" 'grep -q "^Error: No code to run" "$tmp/out.txt"'
check "hint" 'grep -q "^Make sure main.lua is at the top level of the zip" "$tmp/out.txt"'
check "main.lua never ran" '! grep -q "inner main ran" "$tmp/out.txt"'
finish
