#!/usr/bin/env bash
# Two builds side by side on the same machine: the fused scan of each member
# kind (larkspan_bench scan/<kind>/ScanMember) and the report of a generated
# code base (wall time), the two builds' runs interleaved so that a change of
# load strikes both alike. Each figure is the fastest of its runs: on a
# machine others share, the other runs measure the others. The report is
# given twice: wall time, and the processor time it used (user + system),
# which other tenants of a shared machine move less.
#
#   bench/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS]
set -euo pipefail
old=$1
new=$2
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

scan() {  # build dir -> "name ns" lines
    "$1/bench/larkspan_bench" --benchmark_filter='scan/.*/ScanMember' --benchmark_min_time=0.2 \
        --benchmark_repetitions=5 2>/dev/null |
        sed 's/\x1b\[[0-9;]*m//g' | awk '/^scan\// && !/_(mean|median|stddev|cv)/ {print $1, $2}'
}

python3 "$here/gen_corpus.py" --out "$work/corpus" --projects 20 --lines 300000 --seed 3 >/dev/null
report() {  # build dir -> "wall cpu" seconds
    python3 - "$1/src/cli/larkspan" "$work/corpus" <<'PY'
import os, subprocess, sys, time
start = time.perf_counter()
child = subprocess.Popen([sys.argv[1], "report", "--quiet", "--jobs", "1", "--format", "json",
                          sys.argv[2]], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
if status != 0: sys.exit("the report failed")
print(time.perf_counter() - start, usage.ru_utime + usage.ru_stime)
PY
}

for ((i = 0; i < rounds; i++)); do
    scan "$old" >>"$work/old.scan"
    scan "$new" >>"$work/new.scan"
    for _ in 1 2 3; do
        report "$old" >>"$work/old.report"
        report "$new" >>"$work/new.report"
    done
done

fastest() { sort -g | head -1; }
printf '%-26s %12s %12s %8s\n' what old new new/old
for name in $(awk '{print $1}' "$work/old.scan" | sort -u); do
    o=$(awk -v n="$name" '$1 == n {print $2}' "$work/old.scan" | fastest)
    n=$(awk -v n="$name" '$1 == n {print $2}' "$work/new.scan" | fastest)
    printf '%-26s %10s ns %10s ns %8.3f\n' "$name" "$o" "$n" "$(echo "$n / $o" | bc -l)"
done
for column in 1 2; do
    label=$([[ $column == 1 ]] && echo "report (300k lines, -j1)" || echo "  its processor time")
    o=$(awk -v c=$column '{print $c}' "$work/old.report" | fastest)
    n=$(awk -v c=$column '{print $c}' "$work/new.report" | fastest)
    printf '%-26s %11.3f s %11.3f s %8.3f\n' "$label" "$o" "$n" "$(echo "$n / $o" | bc -l)"
done
