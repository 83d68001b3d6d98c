#!/usr/bin/env bash
# Whole-program timing of gapcheck on the record sample: the list's SQL dump
# (1141 records; the 899 of at most 3000 digits get their end points tested,
# the others are read, their digits and merits checked, and skipped), with
# --endpoints --max-digits 3000 on all cores, then on one thread for the
# speed-up. Usage: scripts/bench_gapcheck_sample.sh [build dir] [repetitions]
set -euo pipefail
build=${1:-build}
reps=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
gapcheck=$build/source/gapcheck/gapcheck
sample=$here/tests/data/primegaps/allgaps_sample.sql
for threads in 0 1; do
    for ((i = 1; i <= reps; i++)); do
        args=(-q --endpoints --max-digits 3000 --time --format=csv)
        [[ $threads != 0 ]] && args+=(--threads "$threads")
        "$gapcheck" "${args[@]}" "$sample" 2>&1 >/dev/null | sed "s/^/run $i: /"
    done
done
