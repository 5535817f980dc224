#!/usr/bin/env bash
# The benchmark of record: the full report (JSON, every metric) against the
# line floor (bench/line_floor.c: open, read in 64 KiB blocks, count LF,
# close every member file), with one thread and with one per core, side by
# side in one run. Trees: the generated corpus, a generated tree where one
# project holds 60 % of the lines, and any folders given.
# Targets: the report at most 2x the floor, with one thread and with all.
#
#   bench/report_vs_floor.sh [TREE...]   (LARKSPAN=..., FLOOR=..., RUNS=..., JOBS=..., LINES=...)
#
# Given a tree, the floor reads every .frm, .cls, .bas and .ctl file below it
# (what its projects name, near enough); the report reads the tree itself.
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan

if [ -z "${FLOOR:-}" ]; then
    FLOOR="$(dirname "$(dirname "$(dirname "$LARKSPAN")")")/bench/larkspan_line_floor"
fi
[ -x "$FLOOR" ] || {
    echo "bench: no floor program at $FLOOR; build the larkspan_line_floor target or name it with FLOOR=" >&2
    exit 2
}

LINES="${LINES:-500000}"
JOBS="${JOBS:-$(cores)}"
trees=()
labels=()
if [ $# -eq 0 ]; then
    make_corpus "$CORPUS_ROOT/floor-even-$LINES" --projects 50 --lines "$LINES" --seed 2
    make_corpus "$CORPUS_ROOT/floor-largest-$LINES" --projects 20 --lines "$LINES" --seed 2 --largest 0.6
    trees+=("$CORPUS_ROOT/floor-even-$LINES" "$CORPUS_ROOT/floor-largest-$LINES")
    labels+=("generated, 50 even projects" "generated, one project of 20 holds 60 % of the lines")
else
    for tree in "$@"; do
        [ -d "$tree" ] || { echo "bench: $tree is not a folder" >&2; exit 2; }
        trees+=("$(cd "$tree" && pwd)")
        labels+=("given")
    done
fi

print_header "full report against the line floor (1 thread and $JOBS)"
echo "   floor: $FLOOR"
row() { printf '   %-44s %10s %10s %s\n' "$@"; }
for t in "${!trees[@]}"; do
    tree="${trees[$t]}"
    list=$(mktemp)
    if [ -f "$tree/members.txt" ] && [ -f "$tree/.generated-with" ]; then
        cp "$tree/members.txt" "$list"
    else
        (cd "$tree" && find . -type f \( -iname '*.frm' -o -iname '*.cls' -o -iname '*.bas' -o -iname '*.ctl' \) | sort) >"$list"
    fi
    cd "$tree"
    time_alternated \
        floor1 "'$FLOOR' --threads 1 '$list'" \
        report1 "'$LARKSPAN' report --format json --jobs 1 ." \
        floorN "'$FLOOR' --threads $JOBS '$list'" \
        reportN "'$LARKSPAN' report --format json --jobs $JOBS ."
    r1=$(ratio "${MEDIAN[report1]}" "${MEDIAN[floor1]}")
    rN=$(ratio "${MEDIAN[reportN]}" "${MEDIAN[floorN]}")
    echo
    echo "   tree: $tree (${labels[$t]})"
    echo "         $("$FLOOR" "$list"), $(find . -iname '*.vbp' | wc -l) project files"
    row "" "floor s" "report s" "report / floor (target <= 2)"
    row "one thread" "${MEDIAN[floor1]}" "${MEDIAN[report1]}" "$r1 $(verdict "$r1" "<=" 2)"
    row "$JOBS threads" "${MEDIAN[floorN]}" "${MEDIAN[reportN]}" "$rN $(verdict "$rN" "<=" 2)"
    rm -f "$list"
done
