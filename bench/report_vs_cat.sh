#!/usr/bin/env bash
# The fused report of a 500,000-line generated corpus with one thread,
# against one cat over the same member files. Target: at most 2x cat.
#
#   bench/report_vs_cat.sh            (LARKSPAN=..., RUNS=..., LINES=... to change)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan

LINES="${LINES:-500000}"
PROJECTS="${PROJECTS:-20}"
corpus="$CORPUS_ROOT/report-$LINES"
make_corpus "$corpus" --projects "$PROJECTS" --lines "$LINES" --seed 1
cd "$corpus"

xs=$(xargs_size)
time_alternated \
    cat "xargs -a members.txt -s $xs cat" \
    report "'$LARKSPAN' report --format json --jobs 1 ."

print_header "fused report, one thread, vs cat"
printf '   corpus: %s (%s projects, %s member files, %s lines, %s bytes; cat runs as %s process)\n' \
    "$corpus" "$PROJECTS" "$(wc -l <members.txt)" "$(corpus_lines .)" "$(corpus_bytes .)" "$(cat_processes .)"
r=$(ratio "${MEDIAN[report]}" "${MEDIAN[cat]}")
printf '\n   %-52s %10s %8s %8s %s\n' "command" "median s" "x cat" "target" ""
printf '   %-52s %10s %8s %8s %s\n' "xargs cat (member files)" "${MEDIAN[cat]}" "1.000" "" ""
printf '   %-52s %10s %8s %8s %s\n' "larkspan report --format json --jobs 1" "${MEDIAN[report]}" "$r" "<= 2" "$(verdict "$r" "<=" 2)"
echo
echo "   runs (microseconds): cat ${MEDIAN_RUNS[cat]}| report ${MEDIAN_RUNS[report]}"
