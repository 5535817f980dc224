#!/usr/bin/env bash
# Peak memory of the full report grows with the report's size, not with the
# sizes of the files read. Three generated code bases:
#   base         4 projects x 50 members, about 500 lines a member
#   10x files    the same members, about 5,000 lines a member
#   10x members  4 projects x 500 members, about 500 lines a member
# The first two give reports of the same size: their peak RSS should match.
# The third gives a ten times larger report.
#
#   bench/memory_scaling.sh           (LARKSPAN=..., JOBS=...)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan
if larkspan_is_sanitized; then
    echo "memory_scaling: skipped: $LARKSPAN is built with sanitizers"
    exit 0
fi
JOBS="${JOBS:-$(cores)}"

declare -A dir
dir[base]="$CORPUS_ROOT/mem-base"
dir[files10]="$CORPUS_ROOT/mem-files10"
dir[members10]="$CORPUS_ROOT/mem-members10"
make_corpus "${dir[base]}" --projects 4 --members 50 --lines 100000 --seed 4
make_corpus "${dir[files10]}" --projects 4 --members 50 --lines 1000000 --seed 4
make_corpus "${dir[members10]}" --projects 4 --members 500 --lines 1000000 --seed 4

print_header "peak memory of the report against file size and report size" \
    "peak RSS of one run from /usr/bin/time -v, output to /dev/null; report = bytes of the JSON report"
printf '\n   %-12s %8s %10s %12s %12s %16s %16s\n' "corpus" "members" "lines" "MB of files" "report B" "RSS KiB jobs 1" "RSS KiB jobs $JOBS"
declare -A rss1 rssN
for k in base files10 members10; do
    d=${dir[$k]}
    (
        cd "$d"
        rss1=$(peak_rss_kb "$LARKSPAN" report --format json --jobs 1 .)
        rssN=$(peak_rss_kb "$LARKSPAN" report --format json --jobs "$JOBS" .)
        out=$("$LARKSPAN" report --format json --jobs 1 . 2>/dev/null | wc -c)
        printf '   %-12s %8s %10s %12s %12s %16s %16s\n' "$k" "$(wc -l <members.txt)" "$(corpus_lines .)" \
            "$(($(corpus_bytes .) / 1000000))" "$out" "$rss1" "$rssN"
        echo "$rss1 $rssN" >"$d/.rss"
    )
    read -r rss1[$k] rssN[$k] <"$d/.rss"
done
echo
g1=$(ratio "${rss1[files10]}" "${rss1[base]}")
gN=$(ratio "${rssN[files10]}" "${rssN[base]}")
m1=$(ratio "${rss1[members10]}" "${rss1[base]}")
echo "   10x file sizes, same report:  RSS x$g1 (jobs 1), x$gN (jobs $JOBS)   target about 1 (<= 1.2): $(verdict "$g1" "<=" 1.2) / $(verdict "$gN" "<=" 1.2)"
echo "   10x members, 10x report:      RSS x$m1 (jobs 1)   (grows with the report)"
