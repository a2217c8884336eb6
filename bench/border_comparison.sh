#!/usr/bin/env bash
# Our border and mark searches against unpaper's border cleaning (its black filter and border
# scan, every other filter off) on the same generated A4 300 dpi pages: clean, black bands on
# one, two and three sides, and a page with margin marks. Single thread for both.
#
#   bench/border_comparison.sh            (scripts/bench runs it at the end)
#
# What is timed:
#   ours     Excute of CImageAlgorithmRemoveBlackBorder and of CImageAlgorithmRemoveMark on the
#            page already in memory (median of BORDER_RUNS runs after 2 warm-up runs).
#   unpaper  the whole process with the black filter and the border scan on, minus the whole
#            process with every step off (-n): what is left is its border detection and wiping.
#            Median of BORDER_UNPAPER_RUNS runs of each pass.
# What is scored (against the drawn bands): ours = share of band pixels inside a reported
# rectangle and text/mark pixels inside one; unpaper = share of band pixels it whitened and
# text/mark pixels it whitened.
#
# Settings: BORDER_RUNS=15, BORDER_UNPAPER_RUNS=5, BORDER_BUILD=build-bench
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${BORDER_RUNS:-15}
unpaper_runs=${BORDER_UNPAPER_RUNS:-5}
build=${BORDER_BUILD:-build-bench}
work=$build/border
command -v unpaper >/dev/null || { echo "border bench: unpaper is missing (scripts/bench installs it)"; exit 1; }

mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=OFF \
  -DPT_BUILD_BENCH=ON >"$build/border-configure.log" 2>&1 || { cat "$build/border-configure.log"; exit 1; }
cmake --build "$build" --target border_timing -j "${BENCH_JOBS:-$(nproc)}" >/dev/null

export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
rm -rf "$work"
mkdir -p "$work/pages" "$work/unpaper"
"$build/bin/border_timing" --write "$work/pages" >/dev/null
mapfile -t names < <(cd "$work/pages" && ls *.png | sed 's/\.png$//')

echo "== ours: border and mark Excute ($runs runs per page) =="
"$build/bin/border_timing" --warmup 2 --runs "$runs" "$work/pages" | tee "$work/ours.raw"

unpaper_border=(--overwrite --no-deskew --no-noisefilter --no-blurfilter --no-grayfilter --no-mask-scan
  --no-mask-center --no-border-align)
unpaper_io=(--overwrite -n)
now_ns() { date +%s%N; }
median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

echo "== unpaper $(unpaper --version 2>/dev/null | head -n1): border pass and I/O-only pass ($unpaper_runs runs each) =="
: >"$work/unpaper.raw"
for name in "${names[@]}"; do
  in=$work/pages/$name.png
  out=$work/unpaper/$name.pgm
  unpaper -q "${unpaper_border[@]}" "$in" "$out" >/dev/null 2>&1  # warm-up; its output is scored
  : >"$work/t.border"
  : >"$work/t.io"
  for ((i = 0; i < unpaper_runs; i++)); do
    t0=$(now_ns)
    unpaper -q "${unpaper_border[@]}" "$in" "$work/t.pgm" >/dev/null 2>&1
    t1=$(now_ns)
    unpaper -q "${unpaper_io[@]}" "$in" "$work/t.pgm" >/dev/null 2>&1
    t2=$(now_ns)
    echo "$(((t1 - t0) / 1000))" >>"$work/t.border"
    echo "$(((t2 - t1) / 1000))" >>"$work/t.io"
  done
  border_ms=$(median <"$work/t.border" | awk '{printf "%.3f", $1 / 1000}')
  io_ms=$(median <"$work/t.io" | awk '{printf "%.3f", $1 / 1000}')
  printf '%s\t%s\t%s\n' "$name" "$border_ms" "$io_ms" | tee -a "$work/unpaper.raw"
done
rm -f "$work/t.border" "$work/t.io" "$work/t.pgm"
"$build/bin/border_timing" --score-cleaned "$work/pages" "$work/unpaper" >"$work/unpaper.score"

echo
echo "== border comparison: median ms per page (A4 300 dpi, single thread); band coverage; text/mark pixels hit =="
awk -F'\t' '
  FILENAME ~ /ours/ { if ($0 ~ /^#/) { print "   " substr($0, 3); next }
                      order[++n] = $1; reg[$1] = $2; cov[$1] = $3; hit[$1] = $4; bms[$1] = $5; marks[$1] = $6; mms[$1] = $7; next }
  FILENAME ~ /raw/ { ums[$1] = $2 - $3; utot[$1] = $2; uio[$1] = $3; next }
  FILENAME ~ /score/ { ucov[$1] = $2; uhit[$1] = $3; next }
  END {
    printf "%-26s | %7s %6s %6s %9s | %5s %8s | %8s %6s %6s | %7s\n", "page", "regions", "cover", "hit", "border ms",
      "marks", "marks ms", "unp. ms", "cover", "hit", "ours/unp"
    for (i = 1; i <= n; i++) {
      f = order[i]
      printf "%-26s | %7d %6.3f %6d %9.1f | %5d %8.1f | %8.1f %6.3f %6d | %7.2f\n", f, reg[f], cov[f], hit[f], bms[f],
        marks[f], mms[f], ums[f], ucov[f], uhit[f], (ums[f] > 0 ? bms[f] / ums[f] : 0)
    }
    printf "\n(unpaper ms = median of its border pass minus median of its I/O-only pass; per page:"
    for (i = 1; i <= n; i++) { f = order[i]; printf " %.0f-%.0f", utot[f], uio[f] }
    printf ")\n"
    f = "a4-300dpi-clean"
    if (f in bms) printf "reference page: border %.1f ms (goal <= 150: %s), marks %.1f ms (goal <= 100: %s)\n",
      bms[f], (bms[f] <= 150 ? "met" : "missed"), mms[f], (mms[f] <= 100 ? "met" : "missed")
  }' "$work/ours.raw" "$work/unpaper.raw" "$work/unpaper.score" | tee "$work/table.txt"
echo
echo "table saved in $work/table.txt"
