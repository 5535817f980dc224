#!/usr/bin/env bash
# Two commits side by side: each is taken from git into a folder of its own,
# built there (Release; the command and the benchmarks only), and the two
# builds are compared by compare_builds.sh: the fused scan of each member
# kind and the report (--jobs 1) of the generated corpus, runs interleaved.
#
#   bench/compare_commits.sh OLD_REV [NEW_REV] [ROUNDS]     NEW_REV: HEAD
#
# LARKSPAN_BENCH_WORK=DIR keeps the builds in DIR (reused when present).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
old_rev=$(git -C "$repo" rev-parse --short "$1")
new_rev=$(git -C "$repo" rev-parse --short "${2:-HEAD}")
rounds=${3:-3}
work=${LARKSPAN_BENCH_WORK:-$(mktemp -d)}
[[ -n ${LARKSPAN_BENCH_WORK:-} ]] || trap 'rm -rf "$work"' EXIT

build() {  # revision -> build dir on stdout
    local dir=$work/$1
    if [[ ! -x $dir/build/src/cli/larkspan ]]; then
        mkdir -p "$dir/source"
        git -C "$repo" archive "$1" | tar -x -C "$dir/source"
        cmake -S "$dir/source" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DLARKSPAN_BUILD_TESTS=OFF -DLARKSPAN_BUILD_UI=OFF -DLARKSPAN_BUILD_PYTHON=OFF \
            -DLARKSPAN_BUILD_BENCH=ON >"$dir/configure.log"
        cmake --build "$dir/build" -j"${LARKSPAN_BENCH_JOBS:-8}" --target larkspan larkspan_bench \
            >"$dir/build.log"
    fi
    echo "$dir/build"
}

echo "old $old_rev, new $new_rev"
old=$(build "$old_rev")
new=$(build "$new_rev")
"$here/compare_builds.sh" "$old" "$new" "$rounds"
