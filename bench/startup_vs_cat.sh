#!/usr/bin/env bash
# Start-up: the report of the example project against `cat` of its files,
# side by side in one run, many rounds (a run takes milliseconds: the
# figures are the medians of RUNS alternated runs, 200 by default).
# Target: the report at most 2x cat.
#
#   bench/startup_vs_cat.sh [PROJECT.vbp]   (LARKSPAN=..., RUNS=...)
#
# cat reads every file of the project's folder; the report runs with its
# default number of workers (one per core) and with --jobs 1.
set -euo pipefail
RUNS="${RUNS:-200}"
source "$(dirname "$0")/bench_lib.sh"
find_larkspan

project="${1:-$REPO_DIR/examples/Inventory.vbp}"
[ -f "$project" ] || { echo "bench: no project file $project" >&2; exit 2; }
folder="$(cd "$(dirname "$project")" && pwd)"
name="$(basename "$project")"
cd "$folder"
files=$(find . -type f | sort | tr '\n' ' ')

print_header "start-up: the report of $name against cat of its $(wc -w <<<"$files") files"
time_alternated \
    cat "cat $files" \
    report "'$LARKSPAN' report '$name'" \
    report1 "'$LARKSPAN' report --jobs 1 '$name'" \
    version "'$LARKSPAN' --version"
row() { printf '   %-40s %10s %s\n' "$@"; }
echo
row "" "ms" "/ cat"
row "cat" "$(awk -v s="${MEDIAN[cat]}" 'BEGIN { printf "%.2f", s * 1000 }')" ""
for k in report report1 version; do
    label="larkspan report $name"
    [ "$k" = report1 ] && label="larkspan report --jobs 1 $name"
    [ "$k" = version ] && label="larkspan --version"
    r=$(ratio "${MEDIAN[$k]}" "${MEDIAN[cat]}")
    v=""
    [ "$k" = report ] && v="(target <= 2: $(verdict "$r" "<=" 2))"
    row "$label" "$(awk -v s="${MEDIAN[$k]}" 'BEGIN { printf "%.2f", s * 1000 }')" "$r $v"
done
