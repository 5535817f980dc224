#!/usr/bin/env bash
# The package stage of CI, on the dev build that `make test` made (as root):
#
#  1. README's examples, taken from README.md itself: the build in place;
#     the Debian packages built and installed (dpkg -i); a CMake consumer
#     (find_package, shared and static) and a pkg-config consumer built
#     against the installed files; the Python example on Debian's python3.
#     Also `larkspan report` and `register` from /usr/bin.
#  2. The packages purged (dpkg -P, also when a step fails) and nothing of
#     them left on the system.
#  3. `cmake --install` into a fresh prefix, then with the build tree moved
#     away: report, register, about (under Xvfb) and the Python module.
#
#   scripts/ci-package.sh [BUILD]      # default build/dev
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build/dev}
packages=(larkspan larkspan-about python3-larkspan)
work=$(mktemp -d)
moved=

step() { echo "-- package: $*"; }
fail() { echo "FAIL: package: $*" >&2; exit 1; }

cleanup() {
    local status=$?
    if [ -n "$moved" ] && [ -d "$moved" ]; then mv "$moved" "$repo/$build"; fi
    dpkg -P "${packages[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

[ "$(id -u)" -eq 0 ] || fail "installs packages: run as root"
[ -f "$build/CMakeCache.txt" ] || fail "no build in $build (run make test first)"
for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok"; then
        fail "$package is installed already; purge it first (dpkg -P $package)"
    fi
done
scripts/setup.sh ui package

# README's examples: each fenced block after a line "<!-- example: NAME -->"
# is written to $work/readme/NAME.
mkdir -p "$work/readme"
awk -v dir="$work/readme" '
    /^<!-- example: [^ ]+ -->$/ { name = $3; next }
    /^```/ && name != "" { if (file) { close(file); file = ""; name = "" } else file = dir "/" name; next }
    file { print > file }
' README.md
for example in in-place.sh from-package.sh from-source.sh CMakeLists.txt inventory.cpp \
               pkg-config.sh inventory.py; do
    [ -s "$work/readme/$example" ] || fail "README.md has no example $example"
done
# As root, the examples' sudo is not needed (and may not be installed).
run_example() { sed 's/^sudo //' "$work/readme/$1" | bash -euo pipefail; }

step "built in place"
run_example in-place.sh >/dev/null

step "Debian packages: build and dpkg -i"
run_example from-package.sh >"$work/report.txt"
for deb in "$build"/packages/*.deb; do dpkg-deb -c "$deb"; done | awk '{ print $6 }' |
    sed 's/^\.//' >"$work/contents.txt"
[ "$(command -v larkspan)" = /usr/bin/larkspan ] || fail "larkspan is not /usr/bin/larkspan"
# The example ends with the report of /usr/bin/larkspan.
expected=$(/usr/bin/larkspan report examples/Inventory.vbp)
[ "$(tail -n "$(wc -l <<<"$expected")" "$work/report.txt")" = "$expected" ] ||
    fail "the example's report is not /usr/bin/larkspan's"
grep -q '^1 project, 8 members' <<<"$expected" || fail "unexpected report: $(tail -n 1 <<<"$expected")"
LARKSPAN_REGISTRY=$work/registry.reg /usr/bin/larkspan register
grep -q '"/usr/lib/.*liblarkspan-automation.so.1"' "$work/registry.reg" ||
    fail "register did not name the installed server"
# The man page and the completions where man, bash and zsh look.
for file in /usr/share/man/man1/larkspan.1 /usr/share/bash-completion/completions/larkspan \
            /usr/share/zsh/vendor-completions/_larkspan /usr/share/doc/larkspan/README.md; do
    [ -s "$file" ] || fail "$file is not installed"
done
grep -q _larkspan <<<"$(bash -c '. /usr/share/bash-completion/completions/larkspan && complete -p larkspan')" ||
    fail "the bash completion does not complete larkspan"
# The program of the package does not need the toolkit; the About module does.
! grep -q fltk <<<"$(ldd /usr/bin/larkspan)" || fail "the program links the toolkit"
dpkg-deb -f "$build"/packages/larkspan_*.deb Depends | grep -qv fltk || fail "larkspan depends on the toolkit"
dpkg-deb -f "$build"/packages/larkspan_*.deb Recommends | grep -qx larkspan-about ||
    fail "larkspan does not recommend larkspan-about"

step "consumers of the installed library"
mkdir -p "$work/cmake-shared" "$work/cmake-static" "$work/pkg-config"
cp "$work/readme/CMakeLists.txt" "$work/readme/inventory.cpp" "$work/cmake-shared/"
cp "$work/readme/inventory.cpp" "$work/cmake-static/"
sed 's/Larkspan::larkspan)/Larkspan::larkspan_static)/' "$work/readme/CMakeLists.txt" \
    >"$work/cmake-static/CMakeLists.txt"
grep -q Larkspan::larkspan_static "$work/cmake-static/CMakeLists.txt" || fail "no static variant"
for kind in shared static; do
    cmake -S "$work/cmake-$kind" -B "$work/cmake-$kind/build" -G Ninja >/dev/null
    cmake --build "$work/cmake-$kind/build" >/dev/null
    "$work/cmake-$kind/build/inventory" examples/Inventory.vbp >"$work/forms-$kind.txt"
done
grep -Eq 'liblarkspan.so.1 => (/usr)?/lib/' <<<"$(ldd "$work/cmake-shared/build/inventory")" ||
    fail "the CMake consumer does not use the installed liblarkspan.so.1"
! grep -q liblarkspan <<<"$(ldd "$work/cmake-static/build/inventory")" || fail "the static consumer is not static"
cp "$work/readme/inventory.cpp" "$work/pkg-config/"
ln -s "$repo/examples" "$work/pkg-config/examples"
(cd "$work/pkg-config" && run_example pkg-config.sh >"$work/forms-pkg-config.txt")
grep -q -- -pthread <<<"$(pkg-config --static --libs larkspan)" || fail "no Libs.private for static linking"

step "Python module from /usr/bin/python3"
(cd "$work" && ln -s "$repo/examples" examples && PYTHONPATH= /usr/bin/python3 "$work/readme/inventory.py" \
    >"$work/forms-python.txt")
# Every consumer lists the same forms: the declared names and lines the
# program's JSON report gives.
/usr/bin/larkspan report --format json examples/Inventory.vbp | /usr/bin/python3 -c '
import json, sys
for form in json.load(sys.stdin)["projects"][0]["forms"]:
    print(form["metrics"]["declared_name"], form["metrics"]["total_lines"])' >"$work/forms-expected.txt"
[ -s "$work/forms-expected.txt" ] || fail "no forms in the report"
for kind in shared static pkg-config; do
    diff "$work/forms-expected.txt" "$work/forms-$kind.txt" || fail "the $kind consumer's forms differ"
done
diff "$work/forms-expected.txt" <(tail -n +2 "$work/forms-python.txt") || fail "the Python example's forms differ"

step "purge, and nothing left"
dpkg -P "${packages[@]}" >/dev/null
for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
        fail "$package is still installed"
    fi
done
# No file is left, and no folder that no other package owns.
left=0
while read -r path; do
    case "$path" in
        */) if [ -d "$path" ] && ! dpkg -S "${path%/}" >/dev/null 2>&1; then
                echo "left: ${path%/}/"; left=1
            fi ;;
        *) if [ -e "$path" ] || [ -L "$path" ]; then echo "left: $path"; left=1; fi ;;
    esac
done <"$work/contents.txt"
grep -qx /usr/include/larkspan/ "$work/contents.txt" || fail "the package list is incomplete"
[ "$left" -eq 0 ] || fail "files of the packages are left after dpkg -P"
! command -v larkspan >/dev/null || fail "larkspan is still on PATH"

step "cmake --install into a fresh prefix, the build tree moved away"
export HOME=$work/home
mkdir -p "$HOME"
run_example from-source.sh >"$work/source-report.txt"
prefix=$HOME/.local
# A client of the automation server that calls About (the dialog test's
# driver), kept to run against the installed server.
cp "$build/tests/ui/about_automation_driver" "$work/" || fail "no about_automation_driver in $build"
moved=$repo/$build.moved
mv "$repo/$build" "$moved"
cd "$work"
grep -q '^1 project, 8 members' <<<"$("$prefix/bin/larkspan" report "$repo/examples/Inventory.vbp")" ||
    fail "the installed program's report"
LARKSPAN_REGISTRY=$work/prefix.reg "$prefix/bin/larkspan" register >/dev/null
grep -q "\"$prefix/lib/liblarkspan-automation.so.1\"" "$work/prefix.reg" ||
    fail "the installed register did not name the installed server"
PYTHONPATH=$prefix/lib/python3/dist-packages /usr/bin/python3 -c '
import sys, larkspan
project = larkspan.Project(sys.argv[1])
assert larkspan.__file__.startswith(sys.argv[2]), larkspan.__file__
assert project.title == "Inventory" and len(project.forms) == 3' "$repo/examples/Inventory.vbp" "$prefix"
# `larkspan about`: the dialog appears, Esc closes it, exit status 0.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" about & about=$!
    for _ in $(seq 100); do
        window=$(xdotool search --name "^About Larkspan$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { kill "$about"; echo "no About window" >&2; exit 1; }
    xdotool windowfocus --sync "$window" key Escape
    wait "$about"' _ "$prefix/bin/larkspan" || fail "the installed larkspan about"
# The installed server's About: the server finds the installed About module.
# Invoke, closed with Enter, then the early-bound entry, closed with Esc.
LD_LIBRARY_PATH=$prefix/lib xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" >"$2" 2>&1 & driver=$!
    for key in Return Escape; do
        window=
        for _ in $(seq 100); do
            window=$(xdotool search --name "^About Larkspan$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
            sleep 0.1
        done
        [ -n "$window" ] || { kill "$driver"; echo "no About window" >&2; exit 1; }
        xdotool windowfocus --sync "$window" key "$key"
        for _ in $(seq 100); do
            xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable" || break
            sleep 0.1
        done
    done
    wait "$driver"' _ "$work/about_automation_driver" "$work/driver.log" ||
    fail "About through the installed server: $(cat "$work/driver.log")"
[ "$(grep -c 'returned 0x00000000' "$work/driver.log")" -eq 2 ] ||
    fail "About through the installed server: $(cat "$work/driver.log")"
cd "$repo"
mv "$moved" "$repo/$build"
moved=

echo "package: PASS"
