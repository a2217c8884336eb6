#!/usr/bin/env bash
# The drive server under one account's heavy work and one address's idle connections, on
# loopback:
#   1. tree: one account doubles a tree by server-side copies until a copy is refused, then asks
#      for the whole tree twice at once, while a second account uploads a small file every
#      200 ms (each upload's answer time) and the server's resident memory is sampled;
#   2. idle: 10,000 idle connections from 127.0.0.1 (reopened when closed) while requests from
#      127.0.0.2 are timed.
#
#   bench/yundrive_load.sh
#
# Settings: LOAD_BUILD=build-bench-load  LOAD_STEPS=20  LOAD_IDLE=10000  LOAD_IDLE_SECONDS=20
#           LOAD_SERVE_OPTIONS="..." (extra options of yundrive serve, e.g. --max-copy-items 200000)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LOAD_BUILD:-build-bench-load}
steps=${LOAD_STEPS:-20}
idle=${LOAD_IDLE:-10000}
idle_seconds=${LOAD_IDLE_SECONDS:-20}
jobs=${BENCH_JOBS:-$(nproc)}

mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=ON \
  -DPT_BUILD_BENCH=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target yundrive tree_load server_probe -j "$jobs" >/dev/null

work=$(mktemp -d "$PWD/$build/run-XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

drive=$work/drive
init=$("$build/bin/yundrive" init "$drive")
VORNELYUN_ACCOUNT_RSA_MODULUS=$(sed -n 's/^account_rsa_modulus = //p' <<<"$init")
VORNELYUN_ACCOUNT_RSA_EXPONENT=$(sed -n 's/^account_rsa_exponent = //p' <<<"$init")
export VORNELYUN_ACCOUNT_RSA_MODULUS VORNELYUN_ACCOUNT_RSA_EXPONENT
export VORNELYUN_SETTINGS=$work/absent.conf VORNELYUN_LOGIN_TIMEOUT=120
for user in alice bob; do
  printf '%s\n' "$user's load password" | "$build/bin/yundrive" adduser "$drive" "$user" >/dev/null
done

# More descriptors than the idle connections need, on both sides.
ulimit -n "$(ulimit -Hn)"
mkfifo "$work/listening"
exec 3<>"$work/listening"
# shellcheck disable=SC2086
"$build/bin/yundrive" serve "$drive" --listen 127.0.0.1:0 ${LOAD_SERVE_OPTIONS:-} >&3 2>"$work/server.log" &
server_pid=$!
read -r -t 60 -u 3 line || { echo "load bench: the server did not start"; cat "$work/server.log"; exit 1; }
port=${line##*:}
echo "== yundrive under load: 127.0.0.1:$port, options: ${LOAD_SERVE_OPTIONS:-none}; load $(cut -d' ' -f1-3 /proc/loadavg) =="
"$build/bin/tree_load" "http://127.0.0.1:$port" alice "alice's load password" bob "bob's load password" \
  "$server_pid" "$steps"
"$build/bin/server_probe" idle 127.0.0.1 "$port" "$idle" "$idle_seconds"
echo "server resident memory at the end: $(grep VmRSS /proc/$server_pid/status | tr -s ' ' | cut -d' ' -f2-), peak $(grep VmHWM /proc/$server_pid/status | tr -s ' ' | cut -d' ' -f2-)"
