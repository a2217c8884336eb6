#!/usr/bin/env bash
# Our deskew against Leptonica's pixFindSkew on any pages (the realistic batch pages, real scans),
# interleaved: every round times our deskew over all pages, then Leptonica over the same pages
# (ours, Leptonica, ours, Leptonica, ...), so that a change in the machine's load hits both alike.
# Prints per page the median over the rounds of each program's median time, both angles and
# Leptonica's confidence, then the median ratio ours / Leptonica over all pages and over the pages
# where Leptonica answers (confidence high enough for its own deskew), and the load before and
# after. Single thread; run it on a reserved core, e.g. taskset -c 7.
#
#   bench/deskew_pairs.sh BUILD/bin PAGE...
#
# Settings: ROUNDS=2, RUNS=5 (timed calls per page and round, after one warm-up call)
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,12p' "$0"
  exit 2
fi
bin=$1
shift
rounds=${ROUNDS:-2}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OMP_NUM_THREADS=1

echo "load before: $(uptime)"
for ((r = 1; r <= rounds; r++)); do
  "$bin/deskew_timing" --warmup 1 --runs "$runs" "$@" >"$work/ours.$r"
  "$bin/leptonica_skew_timing" --warmup 1 --runs "$runs" "$@" >"$work/leptonica.$r"
done
echo "load after:  $(uptime)"

python3 - "$work" "$rounds" <<'PY'
import statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])

# Rows: file, status (ok / none), angle, median ms; Leptonica's comment lines carry the confidence.
def read(name):
    rows, confidence = {}, {}
    with open(f"{work}/{name}") as f:
        for line in f:
            if line.startswith("# ") and ": " in line and "confidence" in line:
                file, rest = line[2:].rsplit(": ", 1)
                confidence[file] = float(rest.rsplit(" ", 1)[1])
            elif not line.startswith("#") and line.strip():
                file, status, angle, ms = line.rstrip("\n").split("\t")
                rows[file] = (status, float(angle), float(ms))
    return rows, confidence

ours = [read(f"ours.{r}")[0] for r in range(1, rounds + 1)]
leptonica = [read(f"leptonica.{r}") for r in range(1, rounds + 1)]
confidence = leptonica[0][1]
leptonica = [rows for rows, _ in leptonica]
ratios, answered = [], []
print(f"{'page':<40} {'ours ms':>8} {'ours deg':>9} {'Lept ms':>8} {'Lept deg':>9} {'conf':>6} {'ratio':>6}")
for file in ours[0]:
    a = statistics.median(run[file][2] for run in ours)
    b = statistics.median(run[file][2] for run in leptonica)
    ratio = a / b if b > 0 else float("nan")
    ratios.append(ratio)
    status = leptonica[0][file][0]
    if status == "ok":
        answered.append(ratio)
    angle = f"{leptonica[0][file][1]:9.3f}" if status == "ok" else f"{'none':>9}"
    print(f"{file:<40} {a:8.2f} {ours[0][file][1]:9.3f} {b:8.2f} {angle} {confidence.get(file, 0):6.2f} {ratio:6.2f}")
print(f"median ratio ours / Leptonica: {statistics.median(ratios):.2f} over {len(ratios)} pages", end="")
if answered:
    print(f"; {statistics.median(answered):.2f} over the {len(answered)} pages Leptonica answers")
else:
    print("; Leptonica answers on no page")
PY
