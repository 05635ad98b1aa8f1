# With no game given and none in the bundle, the engine says so.
dido=$1 game=$2 tmp=$3
mkdir -p "$tmp/emptybundle"
DIDO_BUNDLE="$tmp/emptybundle" DIDO_MAX_BOOT_CYCLES=1 "$dido" > "$tmp/out.txt" 2>&1
cat "$tmp/out.txt"
. "$TESTLIB/check.sh"
check "reports no game" 'grep -q "^No game found" "$tmp/out.txt"'
finish
