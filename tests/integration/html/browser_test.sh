#!/usr/bin/env bash
# Browser test of the HTML report: `larkspan report --format html` of a few
# projects opened in headless Chromium inside a harness (check_page.js
# compares the DOM with `--format json` of the same projects, clicks the
# table headers, and looks at phone width), then desktop and phone
# screenshots and a print PDF saved as artifacts.
#
#   browser_test.sh LARKSPAN SOURCE_DIR ARTIFACT_DIR REPOSITORY
#
# The cases: the shared fixture projects with one that does not exist (a
# portfolio of several projects), hostile_project/ (markup, script URLs,
# 8-bit and control characters in its settings, lists and names; a missing
# member and a failing metric) and the example project. Exits 77 (skipped)
# when Chromium is not installed; set LARKSPAN_CHROMIUM to use another
# binary.
set -u

larkspan=$1
source_dir=$2
artifacts=$3
repository=$4

browser=${LARKSPAN_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$browser" ] || [ ! -x "$browser" ]; then
    echo "SKIPPED: Chromium is not installed; install it with 'apt-get install chromium'" \
         "(or 'scripts/setup.sh html') to run the browser test of the HTML report."
    exit 77
fi

rm -rf "$artifacts"
mkdir -p "$artifacts"
profile=$(mktemp -d "${TMPDIR:-/tmp}/larkspan-chromium.XXXXXX")
trap 'rm -rf "$profile"' EXIT

# A fresh profile each run, nothing fetched in the background; the harness
# reads the page in its iframes through file: URLs.
flags=(--headless --disable-gpu --disable-background-networking --disable-component-update
       --disable-sync --disable-extensions --disable-default-apps --no-first-run
       --no-default-browser-check --hide-scrollbars --mute-audio
       --user-data-dir="$profile" --allow-file-access-from-files)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)

chromium() {
    timeout 120 "$browser" "${flags[@]}" "$@" 2>>"$artifacts/chromium.log"
}

total_passed=0
total_failed=0

# The harness: the page at desktop and at phone width, the JSON, the checks.
write_harness() {
    local dir=$1
    { printf 'window.EXPECTED = '; cat "$dir/report.json"; printf ';\n'; } >"$dir/expected.js"
    cp "$source_dir/check_page.js" "$dir/check_page.js"
    cat >"$dir/harness.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>report page checks</title></head>
<body>
<pre id="results">the checks did not run</pre>
<iframe id="desktop" src="page.html" width="1280" height="900"></iframe>
<iframe id="phone" src="page.html" width="390" height="900"></iframe>
<script src="expected.js"></script>
<script src="check_page.js"></script>
</body></html>
EOF
}

run_case() {
    local name=$1 dir="$artifacts/$1"
    local started=$SECONDS
    write_harness "$dir"
    chromium --dump-dom "file://$dir/harness.html" >"$dir/dom.html"
    # The results as text: the <pre> of the dumped DOM, entities undone.
    sed -n '/<pre id="results">/,/<\/pre>/p' "$dir/dom.html" |
        sed -e 's/<pre id="results">//' -e 's/<\/pre>.*//' \
            -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g' >"$dir/results.txt"
    local passed failed
    passed=$(grep -c '^ok - ' "$dir/results.txt")
    failed=$(grep -c '^not ok - ' "$dir/results.txt")
    if ! grep -q '^summary ' "$dir/results.txt"; then
        echo "$name: the checks did not finish (see $dir/dom.html)"
        failed=$((failed + 1))
    fi
    grep '^not ok - ' "$dir/results.txt" | sed "s/^/$name: /"

    # Artifacts: the whole page at both widths, and as printed.
    local desktop_height phone_height
    desktop_height=$(sed -n 's/^height desktop \([0-9]*\)$/\1/p' "$dir/results.txt")
    phone_height=$(sed -n 's/^height phone \([0-9]*\)$/\1/p' "$dir/results.txt")
    chromium --window-size="1280,${desktop_height:-3000}" \
        --screenshot="$artifacts/$name-desktop.png" "file://$dir/page.html" >/dev/null
    chromium --window-size="390,${phone_height:-6000}" \
        --screenshot="$artifacts/$name-phone.png" "file://$dir/page.html" >/dev/null
    chromium --no-pdf-header-footer --print-to-pdf="$artifacts/$name-print.pdf" \
        "file://$dir/page.html" >/dev/null
    for shot in "$name-desktop.png" "$name-phone.png" "$name-print.pdf"; do
        if [ ! -s "$artifacts/$shot" ]; then
            echo "$name: no $shot was made"
            failed=$((failed + 1))
        fi
    done
    echo "$name: $passed passed, $failed failed ($((SECONDS - started)) s)"
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
}

# A project through the command: `--format json` gives the expected values
# and `--format html` the page. Exit status 1 only says the report holds an
# error value: still a page.
run_project() {
    local name=$1 dir="$artifacts/$1"
    shift
    mkdir -p "$dir"
    "$larkspan" report --format json "$@" >"$dir/report.json"
    local json_status=$?
    "$larkspan" report --format html "$@" >"$dir/page.html"
    local html_status=$?
    if [ "$json_status" -gt 1 ] || [ "$html_status" -ne "$json_status" ]; then
        echo "$name: larkspan report failed (json $json_status, html $html_status)"
        total_failed=$((total_failed + 1))
        return 1
    fi
}

# The hostile project must reach the report hostile, or its page proves
# nothing: markup, a script URL, 8-bit and control characters, both errors.
hostile_texts=(
    '"title": "</script><script>window.__pwned=1</script>"'
    '"declared_name": "</script><script>window.__pwned=1</script>"'
    '"forms\\</script><script>window.__pwned=1</script>.frm"'
    '<img src=x onerror=\"window.__pwned=1\">.OCX'
    '"declared_name": "<img src=x onerror=window.__pwned=1>"'
    '"declared_name": "javascript:window.__pwned=1\u0001\u001b[0m"'
    '&amp;&lt;script&gt;.exe'
    "Tom & Jerry's \\\"Runtime\\\" &amp; &lt;b&gt;.dll"
    'Café Übersicht — 日本語'
    '"description": "Café “quoted” € naïve (Windows-1252)"'
    '"declared_name": "frmKäse–€"'
    'bell\u0007 esc\u001b[31m'
    '"message": "File not found"'
    '"message": "Input past end of file"'
)
if run_project hostile_project "$source_dir/hostile_project/Hostile.vbp"; then
    for text in "${hostile_texts[@]}"; do
        if ! grep -qF -- "$text" "$artifacts/hostile_project/report.json"; then
            echo "hostile_project: the report lacks $text"
            total_failed=$((total_failed + 1))
        fi
    done
    run_case hostile_project
fi
if run_project fixtures "$repository"/tests/fixtures/*/*.vbp "$repository/tests/fixtures/Missing.vbp"; then
    run_case fixtures
fi
if run_project example "$repository"/examples/*.vbp; then
    run_case example
fi

echo "artifacts in $artifacts"
echo "browser: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
