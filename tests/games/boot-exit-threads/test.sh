# The game ends with a plain os.exit while its threads work; it runs several
# times (DIDO_EXIT_RUNS, 8 by default), since a thread only sometimes meets
# what the exit tears down.
dido=$1
game=$2
. "$TESTLIB/check.sh"
expect_clean_exits "${DIDO_EXIT_RUNS:-8}" "exiting with 5 threads working" "$dido" "$game"
finish
