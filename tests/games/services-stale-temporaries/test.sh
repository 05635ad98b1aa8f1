# Temporaries that killed processes left in the stores' folders: the first
# service call sweeps those whose process is gone.
dido=$1 game=$2 scratch=$3
. "$TESTLIB/check.sh"
. "$TESTLIB/temporaries.sh"
plant_start "$scratch"

plant_stale "Library/Preferences/tracking.plist.tmp-DEAD-1"
plant_stale "Library/Preferences/consent.plist.tmp-DEAD-12" empty
plant_stale "Library/GameKit/gamekit.plist.tmp-DEAD-2"
plant_stale "Library/Mobile Documents/icloud-kvs.plist.tmp-DEAD-3"
plant_stale "Library/CrashReports/pending/1700000000000000-42.json.tmp-DEAD-4"
plant_stale "Library/Caches/https-trusted-cas.pem.tmp-DEAD-5"
# Written before the process that now has its id started.
plant_stale "Library/Preferences/messaging.plist.tmp-LIVE-6" old

# A running process's own; names of another form; a link; a folder no store writes to.
plant_kept "Library/Preferences/remoteconfig.plist.tmp-LIVE-7"
plant_kept "Library/Preferences/notes.tmp-DEAD"
plant_kept "Library/Preferences/notes.tmp-DEAD-8.bak"
plant_kept "Library/Preferences/a.tmp-DEAD-x9"
plant_kept "Library/GameKit/gamekit.plist.tmp-DEAD-10" link
plant_kept "Library/Other/gamekit.plist.tmp-DEAD-11"

# The engine's own id, on a file from before it started (an earlier process
# of the same id, as in a fresh container): planted by the shell it replaces.
expect_game_pass "the first service call sweeps the stores' dead temporaries" \
	bash -c '. "$TESTLIB/temporaries.sh"; DEAD=$$; plant_stale "$1" old; exec "$0" "$2"' "$dido" "Library/GameKit/gamekit.plist.tmp-DEAD-13" "$game"
finish
