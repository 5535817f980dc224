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
# member and a failing metric), the example project and 1,000 generated
# projects (a fixed seed). Exits 77 (skipped)
# when Chromium is not installed; set LARKSPAN_CHROMIUM to use another
# binary. LARKSPAN_HTML_CASES names the cases to run (for example
# "corpus", or "fixtures example"; all when unset), and
# LARKSPAN_HTML_CORPUS_PRINT=1 prints the corpus as well (minutes).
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

# A fixed time, so that the page is the same bytes at every run.
export SOURCE_DATE_EPOCH=1766627826
made_at=2025-12-25T01:57:06Z

for tool in pdfinfo pdftotext identify python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing; 'scripts/setup.sh html' installs what the browser test needs."
        exit 77
    fi
done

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
    timeout 240 "$browser" "${flags[@]}" "$@" 2>>"$artifacts/chromium.log"
}

total_passed=0
total_failed=0

# wanted NAME: the case is one of LARKSPAN_HTML_CASES, or that is unset.
wanted() {
    [ -z "${LARKSPAN_HTML_CASES:-}" ] && return 0
    case " ${LARKSPAN_HTML_CASES//,/ } " in *" $1 "*) return 0 ;; esac
    return 1
}

# The harness: the page at desktop and at phone width, the JSON, the checks.
write_harness() {
    local dir=$1
    { printf 'window.EXPECTED = '; cat "$dir/report.json"; printf ';\n'
      printf 'window.EXPECTED_TIME = "%s";\n' "$made_at"; } >"$dir/expected.js"
    cp "$source_dir/check_page.js" "$dir/check_page.js"
    cat >"$dir/harness.html" <<'EOF'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>report page checks</title></head>
<body>
<pre id="results">the checks did not run</pre>
<iframe id="page" src="page.html" width="1400" height="900"></iframe>
<iframe id="anchor" src="page.html#project-3" width="1280" height="900"></iframe>
<script src="expected.js"></script>
<script src="check_page.js"></script>
</body></html>
EOF
}

# Printed, the page is its tables' pages and then at most one page per
# project, every section open: the page without its sections, printed,
# counts the tables' pages.
check_print() {
    local name=$1 dir=$2 one_page=$3
    python3 - "$dir/page.html" "$dir/tables.html" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
open(sys.argv[2], "w", encoding="utf-8").write(
    re.sub(r'\n<section class="project".*?</section>', "", page, flags=re.S))
PY
    chromium --no-pdf-header-footer --print-to-pdf="$dir/tables.pdf" "file://$dir/tables.html" >/dev/null
    local pages tables projects readable opened
    pages=$(pdfinfo "$artifacts/$name-print.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    tables=$(pdfinfo "$dir/tables.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    projects=$(grep -c '<section class="project"' "$dir/page.html")
    readable=$(grep -o '<h3 class="sub-head">Project file</h3>' "$dir/page.html" | wc -l)
    opened=$(pdftotext "$artifacts/$name-print.pdf" - 2>/dev/null | grep -oi 'project file' | wc -l)
    echo "$name: printed $pages pages: $tables of tables, $projects projects"
    if [ -z "$pages" ] || [ -z "$tables" ] ||
        { [ -n "$one_page" ] && [ "$pages" -gt $((tables + projects)) ]; }; then
        echo "$name: not ok - print: more than one page per project"
        return 1
    fi
    if [ "$opened" -ne "$readable" ]; then
        echo "$name: not ok - print: $opened of $readable project sections printed open"
        return 1
    fi
}

# run_case NAME [one-page [no-print]]: with one-page, each project prints on
# one page; with no-print the page is not printed.
run_case() {
    local name=$1 dir="$artifacts/$1" one_page=${2:-} print=${3:-print}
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

    sed -n 's/^time /time: /p' "$dir/results.txt" | tr '\n' ',' | sed "s/^/$name: /; s/,\$/\n/"

    # Artifacts: the page at both widths (its first 16,000 pixels), and as
    # printed.
    local desktop_height phone_height
    desktop_height=$(sed -n 's/^height desktop \([0-9]*\)$/\1/p' "$dir/results.txt")
    phone_height=$(sed -n 's/^height phone \([0-9]*\)$/\1/p' "$dir/results.txt")
    desktop_height=$(( ${desktop_height:-3000} > 16000 ? 16000 : ${desktop_height:-3000} ))
    phone_height=$(( ${phone_height:-6000} > 16000 ? 16000 : ${phone_height:-6000} ))
    chromium --window-size="1280,$desktop_height" \
        --screenshot="$artifacts/$name-desktop.png" "file://$dir/page.html" >/dev/null
    chromium --window-size="390,$phone_height" \
        --screenshot="$artifacts/$name-phone.png" "file://$dir/page.html" >/dev/null
    local shots=("$name-desktop.png" "$name-phone.png")
    if [ "$print" = print ]; then
        chromium --no-pdf-header-footer --print-to-pdf="$artifacts/$name-print.pdf" \
            "file://$dir/page.html" >/dev/null
        shots+=("$name-print.pdf")
    fi
    # Opened at a project's anchor, the screenshot shows that project: more
    # than the few colours of an empty page. Headless Chromium's own
    # --screenshot of a URL with a fragment is blank for any page (it paints
    # nothing scrolled), so the page at its anchor is shot inside a frame.
    if [ "$(grep -c '<section class="project"' "$dir/page.html")" -ge 3 ]; then
        printf '%s\n' '<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{margin:0}' \
            'iframe{border:0;display:block}</style></head><body>' \
            '<iframe src="page.html#project-3" width="1280" height="900"></iframe></body></html>' \
            >"$dir/anchor.html"
        chromium --window-size=1280,900 --screenshot="$artifacts/$name-project-3.png" \
            "file://$dir/anchor.html" >/dev/null
        shots+=("$name-project-3.png")
        local colours
        colours=$(identify -format '%k' "$artifacts/$name-project-3.png" 2>/dev/null || echo 0)
        if [ "${colours:-0}" -lt 50 ]; then
            echo "$name: the screenshot at #project-3 is blank ($colours colours)"
            failed=$((failed + 1))
        fi
    fi
    if [ "$print" = print ]; then
        check_print "$name" "$dir" "$one_page" || failed=$((failed + 1))
    fi
    for shot in "${shots[@]}"; do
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
    if ! "$larkspan" report --format html "$@" 2>/dev/null | cmp -s - "$dir/page.html"; then
        echo "$name: not ok - a second run made other bytes"
        total_failed=$((total_failed + 1))
    fi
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
if wanted hostile_project && run_project hostile_project "$source_dir/hostile_project/Hostile.vbp"; then
    for text in "${hostile_texts[@]}"; do
        if ! grep -qF -- "$text" "$artifacts/hostile_project/report.json"; then
            echo "hostile_project: the report lacks $text"
            total_failed=$((total_failed + 1))
        fi
    done
    run_case hostile_project
fi
if wanted fixtures && run_project fixtures "$repository"/tests/fixtures/*/*.vbp "$repository/tests/fixtures/Missing.vbp"; then
    run_case fixtures one-page
fi
if wanted example && run_project example "$repository"/examples/*.vbp; then
    run_case example
fi

# A portfolio of 1,000 generated projects (a fixed seed): the same checks,
# and a page of less than 10 MB. Its print (some 1,000 pages, minutes in
# Chromium) only with LARKSPAN_HTML_CORPUS_PRINT=1: a stage of .ci/run.
corpus="$artifacts/corpus-src"
if wanted corpus && python3 "$repository/bench/gen_corpus.py" --out "$corpus" --projects 1000 \
    --lines 300000 --seed 17 >/dev/null && run_project corpus "$corpus"; then
    size=$(stat -c %s "$artifacts/corpus/page.html")
    echo "corpus: the page is $size bytes"
    if [ "$size" -ge 10000000 ]; then
        echo "corpus: not ok - the page of 1,000 projects is 10 MB or more"
        total_failed=$((total_failed + 1))
    fi
    run_case corpus one-page "$([ -n "${LARKSPAN_HTML_CORPUS_PRINT:-}" ] && echo print || echo no-print)"
fi
rm -rf "$corpus"

ran=$((total_passed + total_failed))
if [ "$ran" -eq 0 ]; then
    echo "not ok - no case ran (LARKSPAN_HTML_CASES=${LARKSPAN_HTML_CASES:-})"
    total_failed=1
fi
echo "artifacts in $artifacts"
echo "browser: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
