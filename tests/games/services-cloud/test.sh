#!/usr/bin/env bash
# The cloud store on a healthy device, one without a store and one without an
# account; the store file is read back with plistlib.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
store="$DIDO_APP_HOME/Library/Mobile Documents/icloud-kvs.plist"
mkdir -p "$(dirname "$store")"
python3 - "$store" <<'PY'
import plistlib, sys
plistlib.dump({"legacy1": {"level": 3, "name": "old save & <more>"}, "other": "x"}, open(sys.argv[1], "wb"))
PY
log="$scratch/log.txt"
export LEGACY_OUT="$scratch/legacy.xml"

echo 'return { icloud = { synchronize = {true, true, false} } }' > "$scratch/healthy.lua"
GAME_STDERR="$log" expect_game_pass "healthy device" env MODE=healthy DIDO_PLATFORM_ANSWERS="$scratch/healthy.lua" "$dido" "$game"
cat "$log" >&2
check "the legacy dictionary came back whole" 'python3 - "$LEGACY_OUT" <<PY
import plistlib, sys
sys.exit(0 if plistlib.load(open(sys.argv[1], "rb")) == {"level": 3, "name": "old save & <more>"} else 1)
PY'
check "the store file: pushes written (the one whose synchronize failed too), the probe, the deletion" 'python3 - "$store" <<PY
import plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
probes = [k for k, v in d.items() if k.isdigit() and v == "random"]
ok = d.get("slot_f") == "F1" and "slot_a" not in d and d.get("slot_b") is None and d.get("slot_c") == "C1" and len(probes) == 2
sys.exit(0 if ok else "store: %r" % d)
PY'
push='int zcloud_create_request_push_slot\(const char \*, int, const char \*, _Bool\)_block_invoke'
check "the failed synchronize logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) $push - error syncrhonizing store$" "$log"'

echo 'return { icloud = { store = false } }' > "$scratch/nostore.lua"
GAME_STDERR="$log" expect_game_pass "no store" env MODE=nostore DIDO_PLATFORM_ANSWERS="$scratch/nostore.lua" "$dido" "$game"
check "no store: logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) $push - could not get default store$" "$log"'

echo 'return { icloud = { account = false } }' > "$scratch/noaccount.lua"
GAME_STDERR="$log" expect_game_pass "no account" env MODE=noaccount DIDO_PLATFORM_ANSWERS="$scratch/noaccount.lua" "$dido" "$game"
check "no account: logged" 'grep -qE "^\([0-9]+\.[0-9]{6}\) _Bool zcloud_initialize\(\) - could not get iCloud ubiquity token. zcloud could not be initialized.$" "$log"'
finish
