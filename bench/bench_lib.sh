# Shared helpers of the benchmark scripts (sourced, not run).
#
# Timing method: whole commands, output to /dev/null, the page cache warmed
# by one run of every command first, then RUNS rounds in which the commands
# run one after the other (alternated, so a drift of the machine hits them
# alike); each command's figure is the median of its rounds.

BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$BENCH_DIR/.." && pwd)"
RUNS="${RUNS:-5}"
CORPUS_ROOT="${CORPUS_ROOT:-$BENCH_DIR/corpus}"
LOAD_AT_START="$(cut -d' ' -f1-3 /proc/loadavg)"

# The command under test: $LARKSPAN, else a build directory's binary.
find_larkspan() {
    if [ -n "${LARKSPAN:-}" ]; then
        [ -x "$LARKSPAN" ] || { echo "bench: LARKSPAN=$LARKSPAN is not executable" >&2; exit 2; }
        # Absolute, so that a script that changes folder still runs it.
        LARKSPAN=$(realpath "$LARKSPAN")
        return
    fi
    local candidate
    for candidate in "${BUILD_DIR:-}" "$REPO_DIR/build/release" "$REPO_DIR/build/dev"; do
        if [ -n "$candidate" ] && [ -x "$candidate/src/cli/larkspan" ]; then
            LARKSPAN="$candidate/src/cli/larkspan"
            return
        fi
    done
    echo "bench: no larkspan binary found; build one (cmake --preset dev && cmake --build build/dev)" >&2
    echo "       or name it with LARKSPAN=/path/to/larkspan" >&2
    exit 2
}

# A build with sanitizers says so in its CMake cache; its timings and memory
# figures mean nothing.
larkspan_is_sanitized() {
    local cache
    cache="$(dirname "$(dirname "$(dirname "$LARKSPAN")")")/CMakeCache.txt"
    [ -f "$cache" ] && grep -Eq '^LARKSPAN_SANITIZE:STRING=.+' "$cache"
}

larkspan_build_type() {
    local cache
    cache="$(dirname "$(dirname "$(dirname "$LARKSPAN")")")/CMakeCache.txt"
    if [ -f "$cache" ]; then
        sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$cache"
    else
        echo "unknown"
    fi
}

# make_corpus DIR ARGS...: runs the generator unless DIR already holds a
# corpus made with the same arguments.
make_corpus() {
    local dir="$1"
    shift
    local stamp="$dir/.generated-with"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$*" ]; then
        return
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "generating $dir ($*)" >&2
    python3 "$BENCH_DIR/gen_corpus.py" --out "$dir" "$@" >&2
    echo "$*" >"$stamp"
}

corpus_lines() { (cd "$1" && xargs -a members.txt -s "$(xargs_size)" cat | wc -l); }
corpus_bytes() { (cd "$1" && xargs -a members.txt -s "$(xargs_size)" cat | wc -c); }

# Large enough that xargs starts one cat for every member file.
xargs_size() { echo $(($(getconf ARG_MAX) / 2)); }

cat_processes() { (cd "$1" && xargs -a members.txt -s "$(xargs_size)" echo | wc -l); }

cores() { nproc; }

now_ns() {
    local t="${EPOCHREALTIME/[.,]/}"
    echo "${t}000"
}

# time_alternated NAME1 CMD1 NAME2 CMD2 ...: fills MEDIAN[NAME] (seconds).
# Every command runs through eval with its output sent to /dev/null; a
# command whose status is 2 or more stops the script (status 1 is a report
# that holds an error value, still a full run).
declare -A MEDIAN
time_alternated() {
    local -a names=() cmds=()
    while [ $# -gt 0 ]; do
        names+=("$1")
        cmds+=("$2")
        shift 2
    done
    local i round status start end
    local -A samples=()
    for i in "${!cmds[@]}"; do  # warm-up: page cache, dynamic loader
        eval "${cmds[$i]}" >/dev/null 2>&1 && status=0 || status=$?
        if [ "$status" -ge 2 ]; then
            echo "bench: '${cmds[$i]}' failed with status $status:" >&2
            eval "${cmds[$i]}" 2>&1 >/dev/null | head -5 >&2
            exit 1
        fi
    done
    for ((round = 1; round <= RUNS; round++)); do
        for i in "${!cmds[@]}"; do
            start=$(now_ns)
            eval "${cmds[$i]}" >/dev/null 2>&1 || true
            end=$(now_ns)
            samples[$i]+="$(((end - start) / 1000)) "
        done
    done
    for i in "${!cmds[@]}"; do
        MEDIAN[${names[$i]}]=$(echo "${samples[$i]}" | tr ' ' '\n' | grep . | sort -n |
            awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4f", m / 1e6 }')
        MEDIAN_RUNS[${names[$i]}]="${samples[$i]}"
    done
}
declare -A MEDIAN_RUNS

# ratio A B: A / B with three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }'; }

# verdict VALUE OP LIMIT: "ok" or "MISSED" (OP is <= or >=).
verdict() {
    awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {
        if (v == "n/a") { print "n/a"; exit }
        ok = (op == "<=") ? (v <= l) : (v >= l); print ok ? "ok" : "MISSED" }'
}

# peak_rss_kb CMD...: the command's maximum resident set size in KiB, from
# /usr/bin/time -v; its output goes to /dev/null.
peak_rss_kb() {
    local log
    log=$(mktemp)
    local status=0
    /usr/bin/time -v "$@" >/dev/null 2>"$log" || status=$?
    # Status 1 is a report with problems; anything above is a run that
    # failed, whose memory says nothing.
    if [ "$status" -gt 1 ]; then
        echo "bench: '$*' failed with status $status:" >&2
        grep -v '^[[:space:]]' "$log" | head -n 5 >&2
        rm -f "$log"
        exit 2
    fi
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$log"
    rm -f "$log"
}

# print_header TITLE [METHOD]
print_header() {
    echo
    echo "== $1"
    echo "   machine: $(cores) cores, $(uname -m), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
    echo "   load average when the script started: $LOAD_AT_START (other work on the machine disturbs the figures)"
    echo "   larkspan: $LARKSPAN ($(larkspan_build_type))"
    echo "   method: ${2:-warm cache (one run first), output to /dev/null, median of $RUNS alternated runs}"
}
