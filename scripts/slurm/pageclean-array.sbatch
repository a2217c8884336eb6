#!/usr/bin/env bash
# One task of a Slurm job array: pageclean over its slice of an input list.
#
#   sbatch --array=0-3 --cpus-per-task=4 scripts/slurm/pageclean-array.sbatch RUN_DIR \
#       clean @/shared/archive.txt --all --out /shared/cleaned
#
# RUN_DIR (on the shared file system) receives each task's record file,
# RUN_DIR/records/task-<index>-job-<array job>.jsonl, and the pictures of the batch's report in
# RUN_DIR/report/ (each task also leaves an index.html of its own slice there until the merge); pageclean-merge.sbatch joins them when every task has succeeded. Everything after
# RUN_DIR is pageclean's own command line; the task adds its slice (--shard), --skip-existing (a
# page whose outputs exist is left alone, so a resubmitted array finishes what a killed one
# started), one page worker per CPU Slurm gave it, and its record file.
#
# A task exits 0 when every page of its slice was done, 1 when some failed (their records say why),
# 2 on bad usage, so that `--dependency=afterok` holds the merge back until the slices are complete.
# PAGECLEAN names the program when it is not on PATH (sbatch passes the environment on).
#SBATCH --job-name=pageclean
#SBATCH --output=pageclean-%A_%a.log
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: sbatch --array=0-(N-1) $0 RUN_DIR analyse|clean INPUTS... [OPTIONS]" >&2
    exit 2
fi
run_dir=$1
shift
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
    echo "pageclean-array: not a task of a job array (submit with sbatch --array=0-(N-1))" >&2
    exit 2
fi
# Task i of an array of N does slice i+1 of N. To run some tasks again on their own
# (sbatch --array=2 ...), say how many slices the whole batch has with SHARD_COUNT=N.
task=$SLURM_ARRAY_TASK_ID
count=${SHARD_COUNT:-$SLURM_ARRAY_TASK_COUNT}
if [ "$task" -ge "$count" ]; then
    echo "pageclean-array: task $task is outside $count slices (set SHARD_COUNT to the batch's slice count)" >&2
    exit 2
fi
program=${PAGECLEAN:-pageclean}

mkdir -p "$run_dir/records" "$run_dir/report"
records="$run_dir/records/task-$task-job-${SLURM_ARRAY_JOB_ID:-$SLURM_JOB_ID}.jsonl"
echo "pageclean-array: task $((task + 1))/$count on $(hostname), ${SLURM_CPUS_PER_TASK:-1} workers, records $records"
exec "$program" "$@" --skip-existing --shard "$((task + 1))/$count" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
    --json "$records" --report "$run_dir/report" --quiet
