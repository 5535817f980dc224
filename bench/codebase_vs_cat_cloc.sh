#!/usr/bin/env bash
# A code base of about 1,000,000 lines in 50 projects: the full report with
# one thread and with one thread per core, against one cat over the same
# member files and against `cloc --by-file` on them, side by side.
# Targets: --jobs 1 at most 2x cat; --jobs <cores> at most 1x cat (on 8 cores
# or more); at least 50x faster than cloc.
#
#   bench/codebase_vs_cat_cloc.sh     (LARKSPAN=..., RUNS=..., JOBS=..., LINES=...)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan

LINES="${LINES:-1000000}"
PROJECTS="${PROJECTS:-50}"
JOBS="${JOBS:-$(cores)}"
corpus="$CORPUS_ROOT/codebase-$LINES"
make_corpus "$corpus" --projects "$PROJECTS" --lines "$LINES" --seed 2
cd "$corpus"

xs=$(xargs_size)
commands=(
    cat "xargs -a members.txt -s $xs cat"
    jobs1 "'$LARKSPAN' report --format json --jobs 1 ."
    jobsN "'$LARKSPAN' report --format json --jobs $JOBS ."
)
have_cloc=0
if command -v cloc >/dev/null; then
    have_cloc=1
    commands+=(cloc "cloc --by-file --quiet --list-file=members.txt")
else
    echo "bench: cloc is not installed (scripts/setup.sh bench); its column is skipped" >&2
fi
time_alternated "${commands[@]}"

print_header "code base report vs cat and cloc"
printf '   corpus: %s (%s projects, %s member files, %s lines, %s bytes; cat runs as %s process)\n' \
    "$corpus" "$PROJECTS" "$(wc -l <members.txt)" "$(corpus_lines .)" "$(corpus_bytes .)" "$(cat_processes .)"
[ "$have_cloc" = 1 ] && echo "   cloc: $(cloc --version) (default options, one process)"
c=${MEDIAN[cat]}
r1=$(ratio "${MEDIAN[jobs1]}" "$c")
rN=$(ratio "${MEDIAN[jobsN]}" "$c")
if [ "$(cores)" -ge 8 ]; then targetN="<= 1"; vN=$(verdict "$rN" "<=" 1); else targetN="(< 8 cores)"; vN="n/a"; fi
printf '\n   %-46s %10s %8s %10s %12s %s\n' "command" "median s" "x cat" "cloc / it" "target" ""
row() { printf '   %-46s %10s %8s %10s %12s %s\n' "$@"; }
if [ "$have_cloc" = 1 ]; then
    f1=$(ratio "${MEDIAN[cloc]}" "${MEDIAN[jobs1]}")
    fN=$(ratio "${MEDIAN[cloc]}" "${MEDIAN[jobsN]}")
else
    f1=n/a
    fN=n/a
fi
row "xargs cat (member files)" "$c" "1.000" "" "" ""
row "larkspan report --format json --jobs 1" "${MEDIAN[jobs1]}" "$r1" "$f1" "<= 2 x cat" "$(verdict "$r1" "<=" 2)"
row "larkspan report --format json --jobs $JOBS" "${MEDIAN[jobsN]}" "$rN" "$fN" "$targetN x cat" "$vN"
if [ "$have_cloc" = 1 ]; then
    row "cloc --by-file" "${MEDIAN[cloc]}" "$(ratio "${MEDIAN[cloc]}" "$c")" "1.000" "" ""
    echo
    printf '   larkspan --jobs 1 is %sx faster than cloc (target >= 50: %s); --jobs %s is %sx faster (%s)\n' \
        "$f1" "$(verdict "$f1" ">=" 50)" "$JOBS" "$fN" "$(verdict "$fN" ">=" 50)"
fi
echo
for k in "${!MEDIAN_RUNS[@]}"; do echo "   runs (microseconds) $k: ${MEDIAN_RUNS[$k]}"; done
