#!/usr/bin/env bash
# Per-detector times of two pageclean builds on the same pages, interleaved: every round runs
# build A over all pages, then build B (A, B, A, B, ...), one job, one OpenCV thread each, so that
# a change in the machine's load hits both alike. Prints, per detector, the median over pages of
# each page's median over the rounds, for A and B, their ratio B / A, the maximum per page, and
# the load before and after. Also checks that both builds report the same findings (each
# detector's record compared with its time stripped).
#
#   bench/detector_medians.sh A/bin/pageclean B/bin/pageclean PAGE_OR_FOLDER...
#
# Settings: ROUNDS=3, ONLY=skew,borders,outline,cutline,tables,mainbody (pageclean --only)
set -euo pipefail

if [ $# -lt 3 ]; then
  sed -n '2,12p' "$0"
  exit 2
fi
a=$1
b=$2
shift 2
rounds=${ROUNDS:-3}
only=${ONLY:-skew,borders,outline,cutline,tables,mainbody}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS=1

echo "load before: $(uptime)"
for ((r = 1; r <= rounds; r++)); do
  "$a" analyse "$@" --only "$only" --jobs 1 --quiet --json "$work/a-$r.jsonl"
  "$b" analyse "$@" --only "$only" --jobs 1 --quiet --json "$work/b-$r.jsonl"
done
echo "load after:  $(uptime)"

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])

def read(side):
    runs = []
    for r in range(1, rounds + 1):
        with open(f"{work}/{side}-{r}.jsonl") as f:
            runs.append([json.loads(line) for line in f])
    return runs

# What the page is and what was found; times, memory and the record's bookkeeping fields (which
# older builds may lack) are left out.
def stripped(record):
    findings = {k: {f: v for f, v in d.items() if f != "ms"} for k, d in record["detectors"].items()}
    return (record["input"], record["page"], record["width"], record["height"], findings)

def per_page_medians(runs):
    times = {}
    for run in runs:
        for record in run:
            key = (record["input"], record["page"])
            for name, d in record["detectors"].items():
                times.setdefault(name, {}).setdefault(key, []).append(d["ms"])
            times.setdefault("(page)", {}).setdefault(key, []).append(record["ms"])
    return {name: [statistics.median(v) for v in pages.values()] for name, pages in times.items()}

a, b = read("a"), read("b")
same = all(stripped(x) == stripped(y) for x, y in zip(a[0], b[0])) and len(a[0]) == len(b[0])
ma, mb = per_page_medians(a), per_page_medians(b)
print(f"{len(a[0])} pages, {rounds} rounds; findings {'identical' if same else 'DIFFER'}")
print(f"{'detector':<10} {'A median':>9} {'B median':>9} {'B/A':>6} {'A max':>8} {'B max':>8}  (ms)")
for name in ma:
    xa, xb = statistics.median(ma[name]), statistics.median(mb[name])
    print(f"{name:<10} {xa:9.1f} {xb:9.1f} {xb / xa if xa else 0:6.2f} {max(ma[name]):8.0f} {max(mb[name]):8.0f}")
sys.exit(0 if same else 1)
PY
