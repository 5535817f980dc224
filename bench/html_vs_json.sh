#!/usr/bin/env bash
# The HTML page against the JSON report of the same tree, side by side in
# one run: the time with one thread and with every core, and the peak
# memory. Trees: the two of report_vs_floor.sh (50 even projects; 20 where
# one holds 60 % of the lines), or any given. Target: HTML within 1.5x of
# JSON's time.
#
#   bench/html_vs_json.sh [TREE...]   (LARKSPAN=..., RUNS=..., JOBS=..., LINES=...)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan
JOBS="${JOBS:-$(cores)}"
LINES="${LINES:-500000}"

trees=("$@")
if [ ${#trees[@]} -eq 0 ]; then
    make_corpus "$CORPUS_ROOT/floor-even-$LINES" --projects 50 --lines "$LINES" --seed 2
    make_corpus "$CORPUS_ROOT/floor-largest-$LINES" --projects 20 --lines "$LINES" --seed 2 --largest 0.6
    trees=("$CORPUS_ROOT/floor-even-$LINES" "$CORPUS_ROOT/floor-largest-$LINES")
fi

print_header "HTML page against the JSON report ($(larkspan_build_type) build, $JOBS cores)" \
    "medians of $RUNS alternated runs, output to /dev/null; peak RSS from /usr/bin/time -v"
for tree in "${trees[@]}"; do
    printf '\n   %s (%s lines)\n' "$tree" "$(corpus_lines "$tree" 2>/dev/null || echo '?')"
    printf '   %-12s %10s %10s %8s %8s\n' "" "JSON s" "HTML s" "ratio" "target"
    for jobs in 1 "$JOBS"; do
        report="'$LARKSPAN' report --quiet --jobs $jobs '$tree'"
        time_alternated json "$report --format json" html "$report --format html"
        r=$(ratio "${MEDIAN[html]}" "${MEDIAN[json]}")
        printf '   %-12s %10s %10s %8s %8s\n' "--jobs $jobs" "${MEDIAN[json]}" "${MEDIAN[html]}" \
            "$r" "$(verdict "$r" "<=" 1.5)"
    done
    json_kb=$(peak_rss_kb "$LARKSPAN" report --quiet --format json "$tree")
    html_kb=$(peak_rss_kb "$LARKSPAN" report --quiet --format html "$tree")
    printf '   %-12s %10s %10s %8s\n' "peak KiB" "$json_kb" "$html_kb" "$(ratio "$html_kb" "$json_kb")"
done
echo
echo "   load average at start: $LOAD_AT_START, at end: $(cut -d' ' -f1-3 /proc/loadavg)"
