#!/usr/bin/env bash
# Runs the HTTPS and cloud-save benchmarks against a loopback HTTPS server
# with a CA made here. Usage: bench/services/https.sh build/bench/bench/dido_bench
set -eu
bench=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -keyout ca.key -out ca.pem \
	-subj "/CN=bench CA" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout leaf.key -out leaf.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n" > leaf.ext
openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile leaf.ext -out leaf.pem 2>/dev/null
python3 "$root/tests/games/services-https/server.py" leaf.pem leaf.key "$tmp/port" & server=$!
for _ in $(seq 100); do [ -f port ] && break; sleep 0.05; done
DIDO_APP_HOME="$tmp/home" BENCH_HTTPS_URL="https://127.0.0.1:$(cat port)/bytes/1024" DIDO_HTTPS_CA_FILE="$tmp/ca.pem" \
	"$bench" --benchmark_filter='Https|Cloud'
