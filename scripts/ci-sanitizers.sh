#!/usr/bin/env bash
# The sanitizer stages of CI.
#
#   asan: the test suite built with AddressSanitizer + UndefinedBehaviorSanitizer
#         (preset "asan"; benchmarks are not built).
#   tsan: the threaded tests built with ThreadSanitizer (preset "tsan"), and a
#         report over many projects at once with several worker threads.
#
#   scripts/ci-sanitizers.sh [asan|tsan|all]     default: all
#
# Environment: JOBS (build and test jobs, default nproc), LARKSPAN_ASAN_BUILD
# and LARKSPAN_TSAN_BUILD (build folders, default build/asan and build/tsan).
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
jobs=${JOBS:-$(nproc)}
asan_build=${LARKSPAN_ASAN_BUILD:-build/asan}
tsan_build=${LARKSPAN_TSAN_BUILD:-build/tsan}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:exitcode=66}

start=$(date +%s)
elapsed() { echo "$(( $(date +%s) - start ))s"; }

# The tests that run threads of their own (the hardening label "threads" and
# the thread cases of the other suites), and the programs they live in.
tsan_tests='^Threads\.|Thread|ConcurrentWriters|HalfWrittenFile'
tsan_excluded='^AboutDialog'  # the dialog's toolkit is not built for ThreadSanitizer
tsan_targets="test_hardening_threads test_project test_members test_ui_platform
              test_automation_units test_automation_early_bound test_integration larkspan"

asan_stage() {
    echo "== asan: build ($asan_build)"
    cmake --preset asan -B "$asan_build" >/dev/null
    cmake --build "$asan_build" -j "$jobs"
    echo "== asan: build done after $(elapsed)"
    ctest --test-dir "$asan_build" -j "$jobs" --output-on-failure
    echo "== asan: tests done after $(elapsed)"
}

tsan_stage() {
    echo "== tsan: build ($tsan_build)"
    cmake --preset tsan -B "$tsan_build" >/dev/null
    local known targets=""
    known=$(ninja -C "$tsan_build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*\): .*/\1/p')
    for target in $tsan_targets; do
        if grep -qx "$target" <<<"$known"; then targets="$targets $target"; fi
    done
    # shellcheck disable=SC2086
    cmake --build "$tsan_build" -j "$jobs" --target $targets
    echo "== tsan: build done after $(elapsed)"
    ctest --test-dir "$tsan_build" -j "$jobs" --output-on-failure -R "$tsan_tests" -E "$tsan_excluded"

    # The report's worker threads over every fixture and example project.
    local cli="$tsan_build/src/cli/larkspan" status=0
    if [ -x "$cli" ]; then
        "$cli" report --quiet --jobs 4 --format json tests examples >/dev/null 2>"$tsan_build/report.log" ||
            status=$?
        if [ "$status" -gt 1 ] || grep -q 'ThreadSanitizer' "$tsan_build/report.log"; then
            cat "$tsan_build/report.log"
            echo "tsan: larkspan report failed with status $status"
            return 1
        fi
        echo "tsan: larkspan report --jobs 4 over tests/ and examples/: clean (status $status)"
    fi
    echo "== tsan: tests done after $(elapsed)"
}

case "$which" in
    asan) asan_stage ;;
    tsan) tsan_stage ;;
    all)
        # Called one after the other, not with &&: on the left of && a function runs
        # without set -e, and a failed build or test would fall through.
        asan_stage
        tsan_stage
        ;;
    *)
        echo "usage: $0 [asan|tsan|all]" >&2
        exit 2
        ;;
esac
