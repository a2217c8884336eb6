#!/usr/bin/env bash
# Compares our speckle search with unpaper's noise filter, and our punch-hole search with a plain
# OpenCV Hough-circle search, on the same generated A4 300 dpi pages, in one run, every tool on
# one thread (scripts/bench runs it; it can also run alone).
#
#   bench/removal_comparison.sh
#
# Settings (environment): REMOVAL_RUNS=15 timed runs per page for our searches and the Hough
# baseline (after 2 warm-up runs), REMOVAL_UNPAPER_RUNS=5 timed runs per page and pass for unpaper
# (after 1 warm-up), REMOVAL_BUILD=build-bench.
#
# What is timed:
#   ours     Excute on the page already in memory (despeckle, pinholes).
#   Hough    median blur + cv::HoughCircles on the page in memory.
#   unpaper  the whole process with only its noise filter on, minus the whole process with every
#            step off (-n): what is left is the noise filter.
# Quality: the planted blots and dots cleaned (ours: the reported boxes whitened, as a host does),
# text ink lost, holes found within 3 px (centre) and 4 px (radius).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${REMOVAL_RUNS:-15}
unpaper_runs=${REMOVAL_UNPAPER_RUNS:-5}
build=${REMOVAL_BUILD:-build-bench}
work=$build/removal
bin=$build/bin

command -v unpaper >/dev/null || { echo "removal comparison: unpaper is missing (scripts/bench installs it)"; exit 1; }
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=OFF \
  -DPT_BUILD_BENCH=ON >"$build/removal-configure.log" 2>&1 || { cat "$build/removal-configure.log"; exit 1; }
cmake --build "$build" --target removal_comparison -j "${BENCH_JOBS:-$(nproc)}" >/dev/null

export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
rm -rf "$work"
mkdir -p "$work/unpaper"
"$bin/removal_comparison" pages "$work" >/dev/null

now_ns() { date +%s%N; }
median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# unpaper: the noise filter alone (every other step off), and the I/O-only pass.
noise_only=(--overwrite --no-blackfilter --no-blurfilter --no-grayfilter --no-deskew --no-mask-scan
  --no-mask-center --no-border-scan --no-border-align)
io_only=(--overwrite -n)
: >"$work/unpaper-times.tsv"
for in in "$work"/*.pgm; do
  name=$(basename "$in")
  out=$work/unpaper/$name
  unpaper -q "${noise_only[@]}" "$in" "$out" >/dev/null 2>&1
  unpaper -q "${io_only[@]}" "$in" "$work/io.pgm" >/dev/null 2>&1
  : >"$work/t.noise"
  : >"$work/t.io"
  for ((i = 0; i < unpaper_runs; i++)); do
    t0=$(now_ns)
    unpaper -q "${noise_only[@]}" "$in" "$out" >/dev/null 2>&1
    t1=$(now_ns)
    unpaper -q "${io_only[@]}" "$in" "$work/io.pgm" >/dev/null 2>&1
    t2=$(now_ns)
    echo "$(((t1 - t0) / 1000))" >>"$work/t.noise"
    echo "$(((t2 - t1) / 1000))" >>"$work/t.io"
  done
  noise_ms=$(median <"$work/t.noise" | awk '{printf "%.3f", $1 / 1000}')
  io_ms=$(median <"$work/t.io" | awk '{printf "%.3f", $1 / 1000}')
  printf '%s\t%s\t%s\n' "$name" "$noise_ms" "$io_ms" >>"$work/unpaper-times.tsv"
done
rm -f "$work/io.pgm" "$work/t.noise" "$work/t.io"

{
  echo "== speckles: despeckle against unpaper $(unpaper --version 2>/dev/null | head -n1) noise filter (defaults), median ms per page =="
  "$bin/removal_comparison" despeckle "$work" --warmup 2 --runs "$runs"
  echo
  echo "== punch holes: pinhole search against a plain OpenCV Hough-circle search, median ms per page =="
  "$bin/removal_comparison" pinholes --warmup 2 --runs "$runs"
} | tee "$work/table.txt"
echo
echo "table saved in $work/table.txt"
