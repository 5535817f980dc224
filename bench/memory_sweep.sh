#!/usr/bin/env bash
# Peak memory of the report in every format against the number of projects
# and against the size of the files, on generated trees of small projects
# (4 members each):
#   projects  1,000, 5,000 and 20,000 projects, 64 lines a member
#   lines     1,000 projects, 64, 640 and 3,200 lines a member (1x, 10x, 50x)
# Targets: from 1,000 to 20,000 projects the peak grows by at most 100
# bytes per member file and 300 bytes per project (700 bytes per project of
# 4 members); from 1x to 50x the lines it stays within 20 %.
#
#   bench/memory_sweep.sh       (LARKSPAN=..., JOBS=..., FORMATS="text json ...")
#
# The trees take about 1.5 GB below bench/corpus (CORPUS_ROOT=... elsewhere).
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan
if larkspan_is_sanitized; then
    echo "memory_sweep: skipped: $LARKSPAN is built with sanitizers"
    exit 0
fi
JOBS="${JOBS:-$(cores)}"
FORMATS="${FORMATS:-text json csv markdown html}"
MEMBERS=4

tree() { echo "$CORPUS_ROOT/sweep-$1p-$2l"; }
make_tree() {  # projects, lines a member
    make_corpus "$(tree "$1" "$2")" --projects "$1" --members "$MEMBERS" \
        --lines $(($1 * MEMBERS * $2)) --seed 9
}
points=("1000 64" "5000 64" "20000 64" "1000 640" "1000 3200")
for point in "${points[@]}"; do
    # shellcheck disable=SC2086
    make_tree $point
done

print_header "peak memory against projects and file size, every format (--jobs $JOBS)" \
    "peak RSS of one run from /usr/bin/time -v, output to /dev/null"
declare -A rss
printf '\n   %-8s %8s %10s %12s' "projects" "members" "lines" "MB of files"
for format in $FORMATS; do printf ' %10s' "$format KiB"; done
echo
for point in "${points[@]}"; do
    read -r projects lines <<<"$point"
    dir=$(tree "$projects" "$lines")
    printf '   %-8s %8s %10s %12s' "$projects" "$(wc -l <"$dir/members.txt")" "$(corpus_lines "$dir")" \
        "$(($(corpus_bytes "$dir") / 1000000))"
    for format in $FORMATS; do
        kb=$(cd "$dir" && peak_rss_kb "$LARKSPAN" report --format "$format" --jobs "$JOBS" .)
        rss["$projects $lines $format"]=$kb
        printf ' %10s' "$kb"
    done
    echo
done

echo
echo "   growth from 1,000 to 20,000 projects, bytes per project (target <= $((300 + 100 * MEMBERS)))"
echo "   and from 1x to 50x the lines, ratio (target <= 1.2):"
for format in $FORMATS; do
    per_project=$(awk -v a="${rss[1000 64 $format]}" -v b="${rss[20000 64 $format]}" \
        'BEGIN { printf "%.0f", (b - a) * 1024 / 19000 }')
    lines_ratio=$(ratio "${rss[1000 3200 $format]}" "${rss[1000 64 $format]}")
    printf '   %-10s %6s B/project %s   lines x50: RSS x%s %s\n' "$format" "$per_project" \
        "$(verdict "$per_project" "<=" $((300 + 100 * MEMBERS)))" "$lines_ratio" \
        "$(verdict "$lines_ratio" "<=" 1.2)"
done
