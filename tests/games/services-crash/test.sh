#!/usr/bin/env bash
# The forced crash in a child run: it must die by SIGABRT (the sanitizers are
# told to leave SIGABRT alone, as they do by default), after writing its
# report; the next run's set-up sends that report.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_abort=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}handle_abort=0"
reports="$DIDO_APP_HOME/Library/CrashReports"
# A report's folders and files are the player's alone, whatever the umask lets through.
umask 022

# The child's end as the kernel reports it: -6 is death by SIGABRT.
status=$(CRASH_RUN=crash DIDO_MAX_BOOT_CYCLES=1 python3 -c '
import subprocess, sys
with open(sys.argv[1], "wb") as out, open(sys.argv[2], "wb") as err:
    print(subprocess.run(sys.argv[3:], stdout=out, stderr=err).returncode)' \
	"$scratch/crash.out" "$scratch/crash.err" "$dido" "$game")
cat "$scratch/crash.out" "$scratch/crash.err" >&2
check "the crash run dies by SIGABRT" '[ "$status" = -6 ]'
check "the uncaught exception's line" \
	"grep -qxF \"*** Terminating app due to uncaught exception 'ZFBALogAndCrash', reason: 'boom: level 3'\" \"$scratch/crash.err\""
check "no sanitizer stepped in" '! grep -q Sanitizer "$scratch/crash.err"'
check "the call never returned into the script" '! grep -q "returned" "$scratch/crash.out"'
check "one report left pending" '[ "$(ls "$reports/pending" | wc -l)" -eq 1 ]'
report=$(ls "$reports/pending" 2>/dev/null | head -n 1)
check "the report names the exception, its reason and the crash log" "python3 -c '
import json, sys
r = json.load(open(sys.argv[1], encoding=\"utf-8\"))
sys.exit(0 if (r[\"exception\"], r[\"reason\"], r[\"log\"]) == (\"ZFBALogAndCrash\", \"boom: level 3\", [\"boom: level 3\"]) else 1)' \"$reports/pending/$report\""
check "the event before the crash was kept" 'grep -q "\"name\":\"before_crash\"" "$DIDO_APP_HOME/Library/Analytics/events.jsonl"'

log="$scratch/after.err"
CRASH_RUN=after GAME_STDERR="$log" expect_game_pass "the next run's own checks pass" "$dido" "$game"
cat "$log" >&2
check "the report was sent" '[ -n "$report" ] && [ -f "$reports/sent/$report" ] && [ -z "$(ls "$reports/pending")" ]'
check "and the send logged" 'grep -qx "crash reports: 1 sent" "$log"'
check "the reports' folders and files are their owner's only" \
	'[ -z "$(find "$reports" \( -type d ! -perm 700 \) -o \( -type f ! -perm 600 \) | tee /dev/stderr)" ]'
finish
