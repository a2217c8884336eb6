#!/usr/bin/env bash
# pageclean's job array on a real single-node Slurm cluster, started for this test only:
#  1. the array over generated pages (4 tasks) and the dependent merge give the same outputs, byte
#     for byte, and the same records (times aside) as one pageclean run over the same list;
#  2. one task cancelled half-way (scancel) and the array submitted again finish the batch with
#     the same outputs, and no page that was done is done again.
# Skipped (exit 77) where Slurm or munge is not installed. Every daemon is stopped and every file
# removed at the end, whatever happens.
#
# usage: slurm_array_test.sh PAGECLEAN PAGESAMPLES REPOSITORY
set -euo pipefail

pageclean=$1
pagesamples=$2
repository=$3
slurm="$repository/scripts/slurm"

for tool in munged slurmctld slurmd sbatch scancel squeue; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (Debian packages slurm-wlm and munge; scripts/install-deps installs them)"
        exit 77
    fi
done

work=$(mktemp -d /tmp/pageclean-slurm.XXXXXX)
cleanup() {
    "$slurm/local-cluster" stop "$work/cluster" || true
    rm -rf "$work"
}
trap cleanup EXIT
# A signal (ctest stopped by Ctrl-C, a closed output pipe) ends the test through the same clean-up.
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAILED: $*"
    for log in "$work"/logs/* "$work"/cluster/log/*; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    exit 1
}

# Pages: fifteen small ones and one full-size page as the second page of the second slice, so
# that task 1 is busy with it when the test cancels the task, and two pages of its slice are left.
mkdir -p "$work/small" "$work/large" "$work/logs"
"$pagesamples" --dpi 100 --batch 15 "$work/small" >/dev/null
"$pagesamples" --dpi 300 --batch 1 "$work/large" >/dev/null
mv "$work/large/page-001.png" "$work/large/page-large.png"
mapfile -t small < <(find "$work/small" -name '*.png' | sort)
[ ${#small[@]} -eq 15 ] || fail "pagesamples wrote ${#small[@]} pages, not 15"
list=("${small[@]:0:5}" "$work/large/page-large.png" "${small[@]:5}")
printf '%s\n' "${list[@]}" >"$work/list.txt"

# The records of two runs, with the times (which differ from run to run) and the run folder
# (which differs by design) taken out.
normalise() {
    sed -E -e 's/"(ms|peak_[a-z_]*)": [0-9.e+-]+/"\1": 0/g' -e "s|$2/|RUN/|g" "$1"
}

echo "reference: one pageclean run over the list"
"$pageclean" clean "@$work/list.txt" --all --jobs 4 --quiet --out "$work/reference/cleaned" \
    --json "$work/reference/records.jsonl" --report "$work/reference/report" ||
    fail "the reference run failed"

cluster=$("$slurm/local-cluster" start "$work/cluster") || fail "the cluster did not start"
eval "$cluster"
export PAGECLEAN="$pageclean"

submit_array() {  # RUN_DIR
    sbatch --parsable --array=0-3 --cpus-per-task=1 --output="$work/logs/%x-%A_%a.log" \
        "$slurm/pageclean-array.sbatch" "$1" clean "@$work/list.txt" --all --out "$1/cleaned"
}

# Waits (bounded) until no job of the given ids is in the queue.
wait_for_jobs() {
    for _ in $(seq 1 1800); do
        [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] && return 0
        sleep 0.2
    done
    fail "jobs $1 did not end within 6 minutes"
}

echo "array: 4 tasks and a dependent merge"
start=$SECONDS
array=$(submit_array "$work/run")
merge=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes \
    --output="$work/logs/merge-%j.log" "$slurm/pageclean-merge.sbatch" "$work/run")
wait_for_jobs "$array,$merge"
echo "array and merge took $((SECONDS - start)) s"
[ -f "$work/run/records.jsonl" ] || fail "the merge job wrote no records.jsonl"
[ -f "$work/run/report/index.html" ] || fail "the merge job wrote no report"
diff -r "$work/reference/cleaned" "$work/run/cleaned" || fail "the array's outputs differ from one run's"
diff <(normalise "$work/reference/records.jsonl" "$work/reference") <(normalise "$work/run/records.jsonl" "$work/run") ||
    fail "the merged records differ from one run's"
grep -q '>16</b>pages' "$work/run/report/index.html" || fail "the merged report does not count 16 pages"

echo "array with task 1 cancelled half-way, then submitted again"
killed=$(submit_array "$work/resumed")
# Task 1's slice is pages 2, 6, 10 and 14 of the list, the large one second: cancel the task when
# its first output exists. It finishes the page in hand and stops; pages 10 and 14 stay undone.
first_output="$work/resumed/cleaned/$(basename "${list[1]}")"
for _ in $(seq 1 3000); do
    [ -f "$first_output" ] && break
    sleep 0.1
done
[ -f "$first_output" ] || fail "task 1 did not start its slice"
scancel "${killed}_1"
wait_for_jobs "$killed"
last_output="$work/resumed/cleaned/$(basename "${list[13]}")"
[ ! -f "$last_output" ] || echo "note: task 1 finished its slice before it was cancelled"
# The outputs present now must not be written again: their inodes stay.
find "$work/resumed/cleaned" -name '*.png' -printf '%f %i\n' | sort >"$work/inodes-before.txt"
again=$(submit_array "$work/resumed")
merge=$(sbatch --parsable --dependency="afterok:$again" --kill-on-invalid-dep=yes \
    --output="$work/logs/merge-%j.log" "$slurm/pageclean-merge.sbatch" "$work/resumed")
wait_for_jobs "$again,$merge"
diff -r "$work/reference/cleaned" "$work/resumed/cleaned" || fail "the resumed batch's outputs differ from one run's"
find "$work/resumed/cleaned" -name '*.png' -printf '%f %i\n' | sort >"$work/inodes-after.txt"
join "$work/inodes-before.txt" "$work/inodes-after.txt" | awk '$2 != $3 { print "done twice: " $1; bad = 1 } END { exit bad }' ||
    fail "pages done before the cancel were done again"
[ "$(wc -l <"$work/resumed/records.jsonl")" -eq 16 ] || fail "the resumed merge does not hold one record per page"
skipped=$(grep -c '"skipped": "' "$work/resumed/records.jsonl" || true)
echo "resumed: $skipped pages recorded as skipped in the merge (done by the cancelled run, record lost with it)"
echo "PASSED"
