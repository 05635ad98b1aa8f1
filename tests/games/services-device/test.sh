#!/usr/bin/env bash
# Runs the device game under several locale settings and user defaults.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
unset LC_ALL LC_MESSAGES LANG DIDO_PLATFORM_ANSWERS
export EXPECT_MACHINE=$(uname -m)
export LEGACY_OUT="$scratch/legacy.xml"
prefs="$DIDO_APP_HOME/Library/Preferences"
mkdir -p "$prefs"

# User defaults as an earlier edition left them: two saves that are
# dictionaries, and keys of other kinds that must be skipped.
python3 - "$prefs/dido.plist" <<'PY'
import plistlib, sys, datetime
defaults = {
    "slot_0": ["not", "a", "dictionary"],
    "slot_1": {"level": 7, "name": "Zoë <&> \"quoted\"", "ratio": 0.1, "done": True,
               "when": datetime.datetime(2020, 5, 17, 8, 30, 0), "blob": b"\x00\x01\xff",
               "nested": {"list": [1, "two", {"three": 3.5}], "empty": {}}, "big": 2**63 + 5},
    "privacy_policy_token": {"accepted": "2019-01-01", "lines": "a\r\nb\rc\n"},
    "global_data": "a string, not a dictionary",
    "unrelated": {"x": 1},
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(defaults, f)
PY

run() {
	local name=$1
	shift
	GAME_STDERR="$scratch/log.txt" expect_game_pass "$name" env "$@" "$dido" "$game"
}

run "LANG=de_DE.UTF-8" LANG=de_DE.UTF-8 EXPECT_LOCALE=de_DE EXPECT_REVIEW=1
check "legacy text: only the dictionaries, as written" 'python3 - "$prefs/dido.plist" "$LEGACY_OUT" <<PY
import plistlib, sys
written = plistlib.load(open(sys.argv[1], "rb"))
got = plistlib.load(open(sys.argv[2], "rb"))
# plistlib writes CR as LF; what it wrote is what must come back.
want = {k: written[k] for k in ("slot_1", "privacy_policy_token")}
sys.exit(0 if got == want else "got %r" % got)
PY'

run "LC_ALL before LANG, modifier cut" LC_ALL=fr_CA.UTF-8@euro LANG=de_DE.UTF-8 EXPECT_LOCALE=fr_CA EXPECT_REVIEW=1
run "LANG=C reads as en_US" LANG=C EXPECT_LOCALE=en_US EXPECT_REVIEW=1

# No user defaults, an old system: the empty dictionary in the serializer's
# exact layout, and the prompt refused with its log line.
rm "$prefs/dido.plist"
echo 'return { locale = "pt_BR", os_version = "10.2" }' > "$scratch/answers.lua"
run "scripted locale, old system" DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" EXPECT_LOCALE=pt_BR EXPECT_REVIEW=0
check "no legacy keys: an empty dictionary" 'printf "%s\n" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" \
	"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">" \
	"<plist version=\"1.0\">" "<dict/>" "</plist>" | cmp -s - "$LEGACY_OUT"'
check "store review: the old-system line with the common prefix" \
	'grep -qE "^\([0-9]+\.[0-9]{6}\) void skw_request_review\(void\) - SKStoreReviewController not available in this OS version$" "$scratch/log.txt"'
finish
