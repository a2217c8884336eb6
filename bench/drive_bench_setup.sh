# shellcheck shell=bash disable=SC2034  # (the variables it sets are read by the scripts that source it)
# The set-up every drive server benchmark shares; sourced by bench/transfer_throughput.sh and
# bench/yundrive_load.sh from the top of the tree:
#   drive_bench_build BUILD TARGET...      a Release build of the targets (BENCH_JOBS jobs)
#   drive_bench_work BUILD [FOLDER]        $work: a folder for the run, removed at the end together
#                                          with the server
#   drive_bench_drive YUNDRIVE             $drive: a new drive in $work, whose key the cloud client
#                                          reads from the environment
#   drive_bench_serve SECONDS PROGRAM ARG...  starts PROGRAM serve $drive --listen 127.0.0.1:0 ARG...;
#                                          $server_pid and $port (its log: $work/server.log)

drive_bench_build() {
  local build=$1
  shift
  mkdir -p "$build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=ON \
    -DPT_BUILD_BENCH=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
  cmake --build "$build" --target "$@" -j "${BENCH_JOBS:-$(nproc)}" >/dev/null
}

server_pid=
work=
drive_bench_cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$work" ]; then rm -rf "$work"; fi
}

drive_bench_work() {
  work=${2:-$(mktemp -d "$PWD/$1/run-XXXXXX")}
  mkdir -p "$work"
  trap drive_bench_cleanup EXIT
}

drive_bench_drive() {
  drive=$work/drive
  local init
  init=$("$1" init "$drive")
  VORNELYUN_ACCOUNT_RSA_MODULUS=$(sed -n 's/^account_rsa_modulus = //p' <<<"$init")
  VORNELYUN_ACCOUNT_RSA_EXPONENT=$(sed -n 's/^account_rsa_exponent = //p' <<<"$init")
  export VORNELYUN_ACCOUNT_RSA_MODULUS VORNELYUN_ACCOUNT_RSA_EXPONENT
  export VORNELYUN_SETTINGS=$work/absent.conf
}

drive_bench_serve() {
  local wait_seconds=$1 program=$2 line
  shift 2
  # The server's standard output stays open on fd 3 for as long as it runs.
  mkfifo "$work/listening"
  exec 3<>"$work/listening"
  "$program" serve "$drive" --listen 127.0.0.1:0 "$@" >&3 2>"$work/server.log" &
  server_pid=$!
  read -r -t "$wait_seconds" -u 3 line || { echo "the server did not start"; cat "$work/server.log"; exit 1; }
  port=${line##*:}
}
