#!/usr/bin/env bash
# The last job of a pageclean array: joins the tasks' record files into RUN_DIR/records.jsonl (in
# input order, one record per page) and writes one report for the whole batch,
# RUN_DIR/report/index.html. Submit it to start when every task has succeeded:
#
#   array=$(sbatch --parsable --array=0-3 scripts/slurm/pageclean-array.sbatch RUN_DIR clean ...)
#   sbatch --dependency=afterok:$array scripts/slurm/pageclean-merge.sbatch RUN_DIR
#
# PAGECLEAN names the program when it is not on PATH.
#SBATCH --job-name=pageclean-merge
#SBATCH --output=pageclean-merge-%j.log
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: sbatch --dependency=afterok:ARRAY_JOB $0 RUN_DIR" >&2
    exit 2
fi
run_dir=$1
shopt -s nullglob
records=("$run_dir"/records/task-*.jsonl)
if [ ${#records[@]} -eq 0 ]; then
    echo "pageclean-merge: no record files in $run_dir/records" >&2
    exit 2
fi
exec "${PAGECLEAN:-pageclean}" merge "${records[@]}" --json "$run_dir/records.jsonl" --report "$run_dir/report"
