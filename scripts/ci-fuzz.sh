#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang) and runs each for a fixed
# time on a corpus seeded from the fixture projects and the example project.
# A finding (crash, sanitizer report, broken invariant, hang) fails the run
# and leaves its input in the artifacts folder.
#
#   scripts/ci-fuzz.sh [SECONDS]     seconds per target, default 60
#
# Environment: LARKSPAN_FUZZ_BUILD (build folder, default build/fuzz),
# JOBS (build jobs, default nproc), LARKSPAN_FUZZ_PARALLEL (targets run at
# once, default JOBS).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${LARKSPAN_FUZZ_BUILD:-build/fuzz}
jobs=${JOBS:-$(nproc)}
parallel=${LARKSPAN_FUZZ_PARALLEL:-$jobs}
start=$(date +%s)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_targets -j "$jobs"
echo "fuzz build: $(( $(date +%s) - start ))s"

work="$build/fuzz-run"
artifacts="$build/fuzz-artifacts"
rm -rf "$work"
mkdir -p "$work" "$artifacts"

# Seeds: project files for the project readers, member files for the scans.
seed() {  # seed <folder> <find name patterns...>
    local folder=$1
    shift
    mkdir -p "$folder"
    find tests/fixtures examples \( "$@" \) -type f -exec cp {} "$folder"/ \; 2>/dev/null || true
}
seed "$work/project_file_fuzzer.seeds" -name '*.vbp'
seed "$work/member_scan_fuzzer.seeds" -name '*.frm' -o -name '*.cls' -o -name '*.bas' -o -name '*.ctl'

# Runs one target; its log and status stay in the work folder.
run_target() {
    local binary=$1 target
    target=$(basename "$binary")
    mkdir -p "$work/$target.corpus" "$work/$target.seeds"
    if "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$work/$target.corpus" "$work/$target.seeds" >"$work/$target.log" 2>&1; then
        echo ok >"$work/$target.status"
    else
        echo failed >"$work/$target.status"
    fi
}

# The targets run side by side, as many at once as there are cores.
running=0
for binary in $(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzzer' -perm -u+x | sort); do
    echo "== $(basename "$binary"): ${seconds}s"
    run_target "$binary" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=0
for status in "$work"/*.status; do
    target=$(basename "$status" .status)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    if [ "$(cat "$status")" = ok ]; then
        echo "$target: ${runs:-?} runs in ${seconds}s, no finding"
    else
        failed=1
        echo "FINDING in $target (input in $artifacts):"
        grep -v '^"' "$work/$target.log" | grep -B2 -A25 -E 'invariant broken|ERROR|SUMMARY' | head -n 60
    fi
done
echo "fuzz total: $(( $(date +%s) - start ))s"
exit "$failed"
