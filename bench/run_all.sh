#!/usr/bin/env bash
# Every whole-command benchmark, one after the other.
#   bench/run_all.sh                  (LARKSPAN=..., RUNS=...)
set -euo pipefail
here="$(dirname "$0")"
"$here/report_vs_cat.sh"
"$here/codebase_vs_cat_cloc.sh"
"$here/memory_scaling.sh"
"$here/huge_file.sh"
