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

. bench/drive_bench_setup.sh
drive_bench_build "$build" yundrive tree_load server_probe
drive_bench_work "$build"
drive_bench_drive "$build/bin/yundrive"
export VORNELYUN_LOGIN_TIMEOUT=120
for user in alice bob; do
  printf '%s\n' "$user's load password" | "$build/bin/yundrive" adduser "$drive" "$user" >/dev/null
done

# More descriptors than the idle connections need, on both sides.
ulimit -n "$(ulimit -Hn)"
# shellcheck disable=SC2086
drive_bench_serve 60 "$build/bin/yundrive" ${LOAD_SERVE_OPTIONS:-}
echo "== yundrive under load: 127.0.0.1:$port, options: ${LOAD_SERVE_OPTIONS:-none}; load $(cut -d' ' -f1-3 /proc/loadavg) =="
"$build/bin/tree_load" "http://127.0.0.1:$port" alice "alice's load password" bob "bob's load password" \
  "$server_pid" "$steps"
"$build/bin/server_probe" idle 127.0.0.1 "$port" "$idle" "$idle_seconds"
echo "server resident memory at the end: $(grep VmRSS /proc/$server_pid/status | tr -s ' ' | cut -d' ' -f2-), peak $(grep VmHWM /proc/$server_pid/status | tr -s ' ' | cut -d' ' -f2-)"
