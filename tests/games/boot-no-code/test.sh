# An archive whose files sit in a subfolder has no code to run.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"
mkdir -p "$tmp/pack/inner"
cp "$game/main.lua" "$tmp/pack/inner/main.lua"
(cd "$tmp/pack" && zip -qr "$tmp/nested.dido" inner)
# The error screen then waits; a termination signal reaches it as a quit,
# which ends the one cycle allowed.
DIDO_MAX_BOOT_CYCLES=1 run_until_line "$tmp/out.txt" "^Make sure main.lua" "$dido" "$tmp/nested.dido"
cat "$tmp/out.txt"
check "no code message" 'grep -q "^Error: No code to run" "$tmp/out.txt"'
check "hint" 'grep -q "^Make sure main.lua is at the top level of the zip" "$tmp/out.txt"'
check "main.lua never ran" '! grep -q "inner main ran" "$tmp/out.txt"'
check "the quit ends the cycle" '[ $status -eq 0 ]'
finish
