#!/usr/bin/env bash
# Batch throughput of `pageclean clean --all` against unpaper with its default filters, on the
# same generated A4 300 dpi pages, with 1, 2, 4 and all processors. pageclean runs one process
# with --jobs N; unpaper runs one process per page, N at a time (GNU parallel). Both write PNM, so
# neither pays for PNG compression. Each figure is the median wall time of BATCH_RUNS runs of the
# whole batch, the two tools' runs interleaved, reported as pages per second; efficiency is
# pages/s at N jobs / (N x pages/s at 1). The load before and after is printed with the table:
# scaling figures mean something only on an otherwise quiet machine.
#
#   bench/batch_throughput.sh            (scripts/bench runs it at the end)
#
# Settings: BATCH_PAGES=24, BATCH_RUNS=3, BATCH_BUILD=build-bench
set -euo pipefail
cd "$(dirname "$0")/.."

pages_wanted=${BATCH_PAGES:-24}
runs=${BATCH_RUNS:-3}
build=${BATCH_BUILD:-build-bench}
work=$build/batch
cores=$(nproc)

for tool in unpaper parallel; do
  command -v "$tool" >/dev/null || { echo "batch bench: $tool is missing (scripts/bench installs unpaper)"; exit 1; }
done
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=OFF \
  >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
cmake --build "$build" --target pageclean pagesamples model_tree -j "$cores" >/dev/null

rm -rf "$work"
mkdir -p "$work/out-ours" "$work/out-unpaper"
"$build/bin/pagesamples" --batch "$pages_wanted" "$work/pages" >/dev/null
mapfile -t pages < <(ls "$work/pages"/*.png)
count=${#pages[@]}

now_ns() { date +%s%N; }
median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# One timed run of each tool, in microseconds.
run_ours() {
  local jobs=$1 t0 t1
  rm -rf "$work/out-ours" && mkdir -p "$work/out-ours"
  t0=$(now_ns)
  "$build/bin/pageclean" clean "$work/pages" --all --quiet --jobs "$jobs" --format pnm --out "$work/out-ours" \
    2>/dev/null || true
  t1=$(now_ns)
  echo $(((t1 - t0) / 1000))
}

run_unpaper() {
  local jobs=$1 t0 t1
  t0=$(now_ns)
  parallel --will-cite -j "$jobs" unpaper -q --overwrite {} "$work/out-unpaper/{/.}.pnm" ::: "${pages[@]}" \
    >/dev/null 2>&1 || true
  t1=$(now_ns)
  echo $(((t1 - t0) / 1000))
}

# The two tools alternate (ours, unpaper, ours, unpaper, ...), so that a change in the machine's
# load during the runs hits both alike; prints the two medians.
time_pair() {
  local jobs=$1
  : >"$work/t.ours"
  : >"$work/t.unpaper"
  for ((i = 0; i < runs; i++)); do
    run_ours "$jobs" >>"$work/t.ours"
    run_unpaper "$jobs" >>"$work/t.unpaper"
  done
  echo "$(median <"$work/t.ours") $(median <"$work/t.unpaper")"
}

echo "== batch throughput: $count generated A4 300 dpi pages, median of $runs interleaved runs =="
echo "load before: $(uptime)"
echo "unpaper $(unpaper --version 2>/dev/null | head -n1), defaults; pageclean clean --all"
printf '%5s | %14s %10s | %14s | %9s\n' jobs "pageclean p/s" efficiency "unpaper p/s" "ours/unp."
declare -A base
for jobs in 1 2 4 "$cores"; do
  [ "$jobs" -gt "$cores" ] && continue
  [ -n "${seen[$jobs]:-}" ] && continue
  declare -A seen
  seen[$jobs]=1
  read -r ours_us unp_us < <(time_pair "$jobs")
  ours_rate=$(awk -v n="$count" -v t="$ours_us" 'BEGIN {printf "%.2f", n / (t / 1e6)}')
  unp_rate=$(awk -v n="$count" -v t="$unp_us" 'BEGIN {printf "%.2f", n / (t / 1e6)}')
  [ "$jobs" = 1 ] && base[ours]=$ours_rate
  eff=$(awk -v r="$ours_rate" -v b="${base[ours]}" -v j="$jobs" 'BEGIN {printf "%.0f%%", 100 * r / (j * b)}')
  ratio=$(awk -v a="$ours_rate" -v b="$unp_rate" 'BEGIN {printf "%.2f", a / b}')
  printf '%5s | %14s %10s | %14s | %9s\n' "$jobs" "$ours_rate" "$eff" "$unp_rate" "$ratio"
done
echo "load after:  $(uptime)"
