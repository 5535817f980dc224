#!/usr/bin/env bash
# The HTML page of 1,000 generated projects in headless Chromium: the time
# from setting the frame's address to its load event, and the time a search
# box takes to filter its table, each against the same on the page of 10
# projects measured in the same run. Also the page's size.
#
#   bench/html_page.sh          (LARKSPAN=..., PROJECTS=..., RUNS=... to change)
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"
find_larkspan

PROJECTS="${PROJECTS:-1000}"
RUNS="${RUNS:-5}"
browser=${LARKSPAN_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$browser" ] || { echo "html_page: Chromium is not installed (scripts/setup.sh html)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/larkspan-html-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile"
       --allow-file-access-from-files)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)

for n in 10 "$PROJECTS"; do
    make_corpus "$CORPUS_ROOT/html-$n" --projects "$n" --lines $((n * 300)) --seed 17
    "$LARKSPAN" report --format html --quiet "$CORPUS_ROOT/html-$n" >"$work/page-$n.html" || [ $? -eq 1 ]
done

# The harness adds the page's frame and times it up to its load event, then
# types into the members' search box and clears it (with the layout each
# time); the parent's load waits for the frame's, so the dumped DOM holds
# the figures. One browser start per run, the median of RUNS.
cat >"$work/harness.js" <<'JS'
(function () {
  var out = document.getElementById('out');
  var frame = document.createElement('iframe');
  frame.width = 1280; frame.height = 900;
  var start = performance.now();
  frame.onload = function () {
    var opened = performance.now() - start;
    var doc = frame.contentDocument, win = frame.contentWindow;
    var input = doc.querySelector('input[data-filter="members"]');
    var t0 = performance.now();
    input.value = 'frm';
    input.dispatchEvent(new win.Event('input'));
    void doc.body.offsetHeight;
    input.value = '';
    input.dispatchEvent(new win.Event('input'));
    void doc.body.offsetHeight;
    out.textContent = opened.toFixed(1) + ' ' + (performance.now() - t0).toFixed(1);
  };
  frame.src = out.getAttribute('data-page');
  document.body.appendChild(frame);
})();
JS
measure() {
    cat >"$work/harness-$1.html" <<HTML
<!DOCTYPE html><html><body><pre id="out" data-page="page-$1.html">did not finish</pre>
<script src="harness.js"></script></body></html>
HTML
    local opens=() filters=() run open filter
    for run in $(seq "$RUNS"); do
        read -r open filter < <(timeout 300 "$browser" "${flags[@]}" --dump-dom \
            "file://$work/harness-$1.html" 2>/dev/null | sed -n 's/.*<pre id="out"[^>]*>\([0-9.]* [0-9.]*\)<.*/\1/p')
        opens+=("${open:-nan}")
        filters+=("${filter:-nan}")
    done
    echo "$(printf '%s\n' "${opens[@]}" | sort -g | sed -n "$(( (RUNS + 1) / 2 ))p")" \
         "$(printf '%s\n' "${filters[@]}" | sort -g | sed -n "$(( (RUNS + 1) / 2 ))p")"
}
read -r small_open small_filter <<<"$(measure 10)"
read -r large_open large_filter <<<"$(measure "$PROJECTS")"

print_header "HTML page of $PROJECTS projects in headless Chromium, vs 10 projects"
printf '   page size: %s bytes (%s projects), %s bytes (10 projects)\n' \
    "$(stat -c %s "$work/page-$PROJECTS.html")" "$PROJECTS" "$(stat -c %s "$work/page-10.html")"
printf '\n   %-34s %12s %12s %8s\n' "median of $RUNS runs" "10 projects" "$PROJECTS projects" "ratio"
printf '   %-34s %12s %12s %8s\n' "open (ms, to the load event)" "$small_open" "$large_open" "$(ratio "$large_open" "$small_open")"
printf '   %-34s %12s %12s %8s\n' "filter members (ms, type + clear)" "$small_filter" "$large_filter" "$(ratio "$large_filter" "$small_filter")"
