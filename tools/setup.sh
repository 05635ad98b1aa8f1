#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: silent when everything is present.
set -euo pipefail

packages=(
	build-essential cmake ninja-build pkg-config python3 zip unzip xvfb xauth x11-utils xdotool
	googletest libgtest-dev libbenchmark-dev luajit
	libsndfile1-dev sox libsox-fmt-base vorbis-tools lame
	libluajit-5.1-dev libsdl2-dev libphysfs-dev zlib1g-dev liblz4-dev libenet-dev
	lua-socket-dev libutfcpp-dev libfreetype-dev libopenal-dev libvorbis-dev libogg-dev
	libtheora-dev libtheora-bin libmodplug-dev libbox2d-dev libgles-dev libegl-dev libgl1-mesa-dri liblodepng-dev libdeflate-dev
	libstb-dev libpng-dev libcurl4-openssl-dev openssl clang libclang-rt-14-dev ttf-bitstream-vera python3-glad
)

missing=()
for p in "${packages[@]}"; do
	dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
	sudo=""
	[ "$(id -u)" -eq 0 ] || sudo="sudo"
	echo "Installing: ${missing[*]}"
	$sudo apt-get update -qq
	DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
