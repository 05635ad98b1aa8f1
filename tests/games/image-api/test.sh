# The save folder's parent exists on a device; make it here so encode can write.
dido=$1
game=$2
mkdir -p "$DIDO_APP_HOME"
DIDO_MAX_BOOT_CYCLES=1 "$dido" "$game"
