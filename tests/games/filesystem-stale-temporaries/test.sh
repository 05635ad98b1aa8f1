# Saves that killed processes cut short, in any folder of the save folder:
# the boot that mounts it sweeps those whose process is gone.
dido=$1 game=$2 scratch=$3
. "$TESTLIB/check.sh"
. "$TESTLIB/temporaries.sh"
plant_start "$scratch"
save="Library/Application Support/DIDO/game"

plant_stale "$save/.dido:DEAD-1"
plant_stale "$save/a/.dido:DEAD-2"
plant_stale "$save/a/b/c/d/.dido:DEAD-3"
plant_stale "$save/a/.dido-DEAD-4" empty
# Written before the process that now has its id started.
plant_stale "$save/a/b/.dido:LIVE-5" old

# A running process's own; a staging name with contents (a game may name a
# file so); another form of name; a folder reached through a link; a link.
plant_kept "$save/a/b/.dido:LIVE-6"
plant_kept "$save/a/.dido-DEAD-7"
plant_kept "$save/a/b/save.dat.tmp-DEAD-8"
plant_kept "$save/a/.dido:DEAD-9" link
mkdir -p "$scratch/elsewhere"
ln -s "$scratch/elsewhere" "$DIDO_APP_HOME/$save/linked"
plant_kept "$save/linked/.dido:DEAD-10"

# The engine's own id, on a file from before it started (an earlier process
# of the same id, as in a fresh container): planted by the shell it replaces.
expect_game_pass "the boot sweeps the save folder's dead temporaries" \
	bash -c '. "$TESTLIB/temporaries.sh"; DEAD=$$; plant_stale "$1" old; exec "$0" "$2"' "$dido" "$save/.dido:DEAD-11" "$game"
finish
