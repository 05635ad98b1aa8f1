# A bad identity from conf.lua, and broken archives in the bundle: errors, never a crash.
dido=$1
game=$2
tmp=$3
source "$TESTLIB/check.sh"
appdata="$DIDO_APP_HOME/Library/Application Support"

out=$(DIDO_MAX_BOOT_CYCLES=1 "$dido" "$game" 2>&1)
rc=$?
echo "$out"
check "the game's error handler saw the refusal" '[ $rc -eq 0 ] && echo "$out" | grep -q "^[1-9][0-9]* passed, 0 failed$"'
check "nothing was made outside DIDO/" '[ ! -e "$appdata/escape" ] && [ "$(ls "$appdata")" = "DIDO" ]'

# Broken archives: junk, a zip cut in half, an empty file.
(cd "$game" && zip -q -r -9 "$tmp/whole.zip" .)
size=$(stat -c %s "$tmp/whole.zip")
for kind in junk cut empty; do
	bundle="$tmp/bundle-$kind"
	mkdir -p "$bundle"
	case $kind in
		junk) echo "this is not a zip archive" > "$bundle/broken.dido" ;;
		cut) head -c $((size / 2)) "$tmp/whole.zip" > "$bundle/broken.dido" ;;
		empty) : > "$bundle/broken.dido" ;;
	esac
	# No game is found, so the no-game screen shows; an interrupt quits it.
	out=$(DIDO_BUNDLE="$bundle" DIDO_MAX_BOOT_CYCLES=1 timeout -s INT 5 "$dido" 2>&1)
	rc=$?
	check "$kind archive: no crash (exit $rc)" '[ $rc -lt 128 ]'
	check "$kind archive: no sanitizer report" '! echo "$out" | grep -q Sanitizer'
	check "$kind archive: no game code ran" '! echo "$out" | grep -q "passed,"'
done
finish
