#!/usr/bin/env bash
# Writes every report of a fixed set of projects, so that two builds can be
# compared answer by answer (a redesign must keep every answer).
#
#   scripts/report_answers.sh BUILD/src/cli/larkspan OUT_DIR [CORPUS_DIR]
#   diff -r OLD_OUT NEW_OUT
#
# The projects: examples/, every fixture project under tests/, and, when
# CORPUS_DIR is given, every project below it (bench/gen_corpus.py output).
# Each input gets text, JSON and CSV (and HTML) in every code page mode the
# command knows; the exit status is kept beside the output.
set -euo pipefail

binary=$(realpath "$1")
out=$2
corpus=${3:-}
repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"

inputs=(examples)
while IFS= read -r project; do inputs+=("$project"); done < <(
    cd "$repo" && find tests -name '*.vbp' -not -path '*/build/*' | LC_ALL=C sort)

run() {  # name, then the arguments of larkspan report
    local name=$1
    shift
    local status=0
    (cd "$repo" && "$binary" report --quiet --jobs 1 "$@") >"$out/$name" 2>"$out/$name.stderr" ||
        status=$?
    echo "$status" >"$out/$name.status"
}

for input in "${inputs[@]}"; do
    name=${input//\//_}
    for format in text json csv html; do
        run "$name.$format" --format "$format" "$input"
    done
    run "$name.1252.json" --format json --codepage 1252 "$input"
done

if [[ -n $corpus ]]; then
    corpus=$(realpath "$corpus")
    for format in text json csv html; do
        run "corpus.$format" --format "$format" "$corpus"
    done
fi
