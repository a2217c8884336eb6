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

command -v curl >/dev/null || { echo "transfer bench: curl is missing (scripts/install-deps installs it)"; exit 1; }
. bench/drive_bench_setup.sh
drive_bench_build "$build" yundrive transfer_bench
drive_bench_work "$build" "${TRANSFER_WORK:-}"
drive_bench_drive "$build/bin/yundrive"
password="transfer bench $$ $RANDOM"
printf '%s\n' "$password" | "$build/bin/yundrive" adduser "$drive" bench --capacity $((64 * 1024 * 1024 * 1024)) >/dev/null
drive_bench_serve 30 "${TRANSFER_YUNDRIVE:-$build/bin/yundrive}"
echo "== transfers: ours against curl ($(curl --version | head -1 | cut -d' ' -f1-2)), yundrive on 127.0.0.1:$port, ${TRANSFER_YUNDRIVE:-$build/bin/yundrive}, $runs runs =="
"$build/bin/transfer_bench" --server "http://127.0.0.1:$port" --user bench --password "$password" \
  --work "$work" --mib "$mibs" --runs "$runs"
