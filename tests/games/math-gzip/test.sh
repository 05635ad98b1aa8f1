#!/usr/bin/env bash
# Our gzip against the gzip command, both ways: the game decompresses what gzip
# made and writes its own streams, which gzip must then read back.
set -eu
dido=$1
game=$2
work=$3/gzip
mkdir -p "$work"
cd "$work"

# Plain inputs: nothing, text, and bytes of every value.
: > empty.bin
seq 1 150000 > text.bin
for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done > bytes.bin
for i in $(seq 1 64); do cat bytes.bin; done > bytes64.bin
rm bytes.bin

for f in *.bin; do
	gzip -c -1 "$f" > "$f.fast.gz"
	gzip -c -9 "$f" > "$f.best.gz"
	# Without -n gzip stores the name and time in the header.
	cp "$f" "named-$f" && gzip -f "named-$f" && mv "named-$f.gz" "$f.named.gz"
done

# Two members, each made by gzip: the file is both parts. Then a member with
# bytes after it that are no member.
seq 1 1000 > first.part
seq 1001 3000 > second.part
gzip -c first.part > two-members.gz
gzip -c -9 second.part >> two-members.gz
cat first.part second.part > two-members.plain
gzip -c first.part > trailing-garbage.gz
printf 'not a member' >> trailing-garbage.gz
gzip -c first.part > trailing-zeros.gz
printf '\0\0\0\0' >> trailing-zeros.gz
gzip -c first.part > cut-second.gz
gzip -c second.part | head -c 20 >> cut-second.gz

. "$TESTLIB/check.sh"
MATH_GZIP_DIR="$work" expect_game_pass "the game's own checks pass" "$dido" "$game"

status=0
[ "$failed" -eq 0 ] || status=1
for ours in *.ours-*.gz; do
	plain=${ours%%.ours-*}
	if ! gzip -t "$ours" 2>/dev/null; then
		echo "FAIL gzip rejects $ours"
		status=1
	elif ! gzip -dc "$ours" | cmp -s - "$plain"; then
		echo "FAIL gzip reads $ours differently from $plain"
		status=1
	fi
done
count=$(ls *.ours-*.gz | wc -l)
[ "$count" -gt 0 ] || { echo "FAIL the game wrote nothing"; status=1; }
echo "gzip read $count streams of ours"
exit $status
