# Links planted in the save folder (by a player, or a tool) point outside it:
# the game may read through them, but no write, append, new folder or removal
# may reach what they point at.
dido=$1 game=$2 tmp=$3
. "$TESTLIB/check.sh"

save="$DIDO_APP_HOME/Library/Application Support/DIDO/game"
outside="$tmp/outside"
mkdir -p "$save" "$outside/deep"
for f in victim.txt appended.txt kept.txt; do echo original > "$outside/$f"; done
ln -s "$outside/victim.txt" "$save/file-link"
ln -s "$outside/appended.txt" "$save/append-link"
ln -s "$outside" "$save/folder-link"
ln -s "$outside" "$save/removable-link"
mkdir "$save/real"
ln -s "$outside/deep" "$save/real/nested-link"

expect_game_pass "the game's own checks pass" "$dido" "$game"

for f in victim.txt appended.txt kept.txt; do
	check "$f outside is untouched" '[ "$(cat "$outside/$f")" = original ]'
done
check "nothing new outside" '[ "$(cd "$outside" && find . | sort | tr "\n" " ")" = ". ./appended.txt ./deep ./kept.txt ./victim.txt " ]'
check "the removed link is gone, what it pointed at stays" '[ ! -e "$save/removable-link" ] && [ -d "$outside" ]'
check "ordinary saves are written" '[ "$(cat "$save/real/ok.txt")" = fine ] && [ -d "$save/real/made" ]'
finish
