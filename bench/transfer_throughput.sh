#!/usr/bin/env bash
# Upload and download throughput of the cloud client's transfers against the curl command-line
# tool doing the same PUT and GET against the same yundrive on loopback, in one run: median
# MiB/s of several runs and the peak resident memory of each process, for a 256 MiB and a 1 GiB
# file (memory that does not grow with the file shows in the two rows).
#
#   bench/transfer_throughput.sh            (scripts/bench runs it at the end)
#
# Settings: TRANSFER_MIB=256,1024  TRANSFER_RUNS=5  TRANSFER_BUILD=build-bench-transfer
#           TRANSFER_WORK=<temporary folder on the disk of the build>
#           TRANSFER_YUNDRIVE=<another yundrive program to measure against>
set -euo pipefail
cd "$(dirname "$0")/.."

mibs=${TRANSFER_MIB:-256,1024}
runs=${TRANSFER_RUNS:-5}
build=${TRANSFER_BUILD:-build-bench-transfer}
jobs=${BENCH_JOBS:-$(nproc)}

command -v curl >/dev/null || { echo "transfer bench: curl is missing (scripts/install-deps installs it)"; exit 1; }
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=ON \
  -DPT_BUILD_BENCH=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target yundrive transfer_bench -j "$jobs" >/dev/null

work=${TRANSFER_WORK:-$(mktemp -d "$PWD/$build/run-XXXXXX")}
mkdir -p "$work"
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
export VORNELYUN_SETTINGS=$work/absent.conf
password="transfer bench $$ $RANDOM"
printf '%s\n' "$password" | "$build/bin/yundrive" adduser "$drive" bench --capacity $((64 * 1024 * 1024 * 1024)) >/dev/null

# The server's standard output stays open on fd 3 for as long as it runs.
mkfifo "$work/listening"
exec 3<>"$work/listening"
"${TRANSFER_YUNDRIVE:-$build/bin/yundrive}" serve "$drive" --listen 127.0.0.1:0 >&3 2>"$work/server.log" &
server_pid=$!
read -r -t 30 -u 3 line || { echo "transfer bench: the server did not start"; cat "$work/server.log"; exit 1; }
port=${line##*:}
echo "== transfers: ours against curl ($(curl --version | head -1 | cut -d' ' -f1-2)), yundrive on 127.0.0.1:$port, ${TRANSFER_YUNDRIVE:-$build/bin/yundrive}, $runs runs =="
"$build/bin/transfer_bench" --server "http://127.0.0.1:$port" --user bench --password "$password" \
  --work "$work" --mib "$mibs" --runs "$runs"
