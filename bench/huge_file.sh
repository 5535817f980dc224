#!/usr/bin/env bash
# One member file of 1 GB scanned by the report: peak resident memory must
# stay under 64 MB (the reader keeps one buffer, as long as the longest line).
# Skipped when the disk has less than 3 GB free or the build has sanitizers.
#
#   bench/huge_file.sh                (HUGE_SIZE=1G, HUGE_KIND=module|form|class|control,
#                                      KEEP_HUGE=1 keeps the file)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan

SIZE="${HUGE_SIZE:-1G}"
KIND="${HUGE_KIND:-module}"
LIMIT_KB=$((64 * 1024))
mkdir -p "$CORPUS_ROOT"
free_kb=$(df -Pk "$CORPUS_ROOT" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((3 * 1024 * 1024)) ]; then
    echo "huge_file: skipped: $CORPUS_ROOT has $((free_kb / 1024)) MB free, the test needs 3 GB"
    exit 0
fi
if larkspan_is_sanitized; then
    echo "huge_file: skipped: $LARKSPAN is built with sanitizers (memory figures would mean nothing)"
    exit 0
fi

corpus="$CORPUS_ROOT/huge-$KIND-$SIZE"
make_corpus "$corpus" --huge-file "$SIZE" --huge-kind "$KIND" --seed 3
cd "$corpus"
member=$(cat members.txt)
RUNS="${RUNS:-5}"
time_alternated \
    cat "cat '$member'" \
    report "'$LARKSPAN' report --format json --jobs 1 Huge/Huge.vbp"
rss=$(peak_rss_kb "$LARKSPAN" report --format json --jobs 1 Huge/Huge.vbp)
cat_rss=$(peak_rss_kb cat "$member")

print_header "a member file of $SIZE"
printf '   file: %s (%s bytes, %s lines)\n' "$member" "$(stat -c %s "$member")" "$(wc -l <"$member")"
printf '\n   %-46s %10s %8s %14s %10s %s\n' "command" "median s" "x cat" "peak RSS KiB" "target" ""
printf '   %-46s %10s %8s %14s %10s %s\n' "cat (the member file)" "${MEDIAN[cat]}" "1.000" "$cat_rss" "" ""
printf '   %-46s %10s %8s %14s %10s %s\n' "larkspan report --format json --jobs 1" "${MEDIAN[report]}" \
    "$(ratio "${MEDIAN[report]}" "${MEDIAN[cat]}")" "$rss" "< $LIMIT_KB" "$([ "$rss" -lt "$LIMIT_KB" ] && echo ok || echo MISSED)"
echo
echo "   the member's metrics, as the report gives them:"
"$LARKSPAN" report --format json --jobs 1 Huge/Huge.vbp 2>/dev/null |
    grep -Eo '"(total_lines|comment_lines|blank_lines|variables|public_procedures|private_procedures)": *[^,}]+' |
    sed 's/^/     /' || true
if [ "${KEEP_HUGE:-0}" != 1 ]; then
    rm -rf "$corpus"
fi
