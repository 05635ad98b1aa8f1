#!/usr/bin/env bash
# Time from exec to the game's first dido.update, against bare LuaJIT running
# the same main.lua with a stub that calls update once.
# Usage: bench/boot/boot_time.sh <dido executable> [runs]
set -euo pipefail
dido=$1
runs=${2:-50}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/game"
cat > "$tmp/game/conf.lua" <<'LUA'
function dido.conf(t) t.window = false end
LUA
cat > "$tmp/game/main.lua" <<'LUA'
function dido.update() os.exit(0, true) end
LUA
cat > "$tmp/bare.lua" <<'LUA'
dido = {}
dofile(arg[1] .. "/main.lua")
dido.update(0)
LUA

export DIDO_APP_HOME="$tmp/home" SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null

measure() {
	local start end
	start=$(date +%s%N)
	for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
	end=$(date +%s%N)
	echo $(( (end - start) / runs / 1000 ))
}

engine_us=$(measure "$dido" "$tmp/game")
bare_us=$(measure luajit "$tmp/bare.lua" "$tmp/game")
echo "boot to first update: dido ${engine_us} us, bare luajit ${bare_us} us, ratio $(awk "BEGIN { printf \"%.1f\", $engine_us / $bare_us }")"
