# Plants temporaries as killed processes leave them, for a game to check that
# the engine sweeps them. Source it, then call plant_start; each plant_stale /
# plant_kept PATH [how] makes a file under $DIDO_APP_HOME and lists it in
# $STALE_LIST or $KEPT_LIST (for the game). In a name, DEAD and LIVE stand
# for the id of a process that has exited and of one that runs; how "old"
# dates the file an hour back (before the live process started: its id was
# reused), "empty" leaves it empty, "link" makes a link to a file.
plant_start() {
	sh -c 'exit 0' &
	DEAD=$!
	wait $DEAD
	sleep 600 &
	LIVE=$!
	trap 'kill $LIVE 2> /dev/null' EXIT
	export STALE_LIST="$1/stale.txt" KEPT_LIST="$1/kept.txt"
	: > "$STALE_LIST"
	: > "$KEPT_LIST"
	outside="$1/outside"
	echo "not a temporary" > "$outside"
}

plant() {
	local list=$1 name=${2//DEAD/$DEAD}
	name=${name//LIVE/$LIVE}
	local path="$DIDO_APP_HOME/$name"
	mkdir -p "$(dirname "$path")"
	case ${3:-} in
		empty) : > "$path" ;;
		link) ln -s "$outside" "$path" ;;
		*) echo "cut short" > "$path" ;;
	esac
	[ "${3:-}" = old ] && touch -h -d "@$(($(date +%s) - 3600))" "$path"
	echo "$name" >> "$list"
}

plant_stale() { plant "$STALE_LIST" "$@"; }
plant_kept() { plant "$KEPT_LIST" "$@"; }
