#!/usr/bin/env bash
# The Windows build's tests, run on Linux.
#
# Larkspan.dll is cross-built with MinGW-w64 for 32-bit Windows (i686, the
# main build) and 64-bit Windows (x86_64). Each is registered with regsvr32
# in a fresh Wine prefix and driven by a client we did not write, cscript
# running VBScript (tests/windows/*.vbs), and by small C programs on the
# system's automation runtime: the type library, registration and resources
# (typelib_check), what a script engine cannot read or do (late_bound_check:
# string arrays, the enumerator's references, named arguments) and
# the About dialog (about_check, under Xvfb); the platform layer has its own
# GoogleTest program (test_windows_platform). Every setting, list, collection
# and metric is compared with the hand-counted expected.txt of each fixture
# project, which must name the projects, members and errors the Linux
# build's JSON report of the same projects has. Unregistering must leave the
# classes part of the registry exactly as it was.
#
#   scripts/windows-tests.sh
#
# Installs what it needs when run as root (MinGW-w64, widl, Wine with its
# 32-bit part, libwine-dev, Xvfb); as another user it names the packages.
# LARKSPAN_WINDOWS_BUILD (default: build) holds the win-i686 and win-x86_64
# build trees; LARKSPAN_LINUX_BUILD (default: build/dev) is the Linux build
# whose larkspan writes the report the expected values are checked against
# (built when it is missing); the values come from each fixture's
# hand-counted expected.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$(date +%s)
stage() { echo "== windows: $1 ($(( $(date +%s) - start ))s)"; }

windows_build=$(realpath -m "${LARKSPAN_WINDOWS_BUILD:-build}")
linux_build=${LARKSPAN_LINUX_BUILD:-build/dev}

# ---- packages ---------------------------------------------------------------
packages=(cmake ninja-build g++ nlohmann-json3-dev libgtest-dev g++-mingw-w64-i686
          g++-mingw-w64-x86-64 mingw-w64-tools libwine-dev wine wine64 wine32:i386 xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "windows-tests: missing packages; run as root:" >&2
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  stage "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
wine32=$(command -v wine)
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine64" ] || { echo "windows-tests: no 64-bit Wine loader" >&2; exit 1; }

# ---- builds -------------------------------------------------------------------
stage "building Larkspan.dll (i686, x86_64)"
for arch in i686 x86_64; do
  cmake --preset "win-$arch" -B "$windows_build/win-$arch" >/dev/null
  cmake --build "$windows_build/win-$arch" -j "$(nproc)" >/dev/null
done
larkspan="$linux_build/src/cli/larkspan"
if [ ! -x "$larkspan" ]; then
  stage "building the Linux larkspan for the expected values"
  if [ "$linux_build" = build/dev ]; then cmake --preset dev >/dev/null
  else cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; fi
  cmake --build "$linux_build" --target larkspan -j "$(nproc)" >/dev/null
fi

work=$(mktemp -d /tmp/larkspan-windows-tests.XXXXXX)
# Wine runs without a display except where Xvfb gives it one.
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install is attempted in the fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---- expected values ------------------------------------------------------------
stage "expected values from the Linux build's JSON report"
fixtures="$root/tests/fixtures"
projects=("$fixtures/normal/Normal.vbp" "$fixtures/edge/Edge.vbp" "$fixtures/paths/Paths.vbp"
          "$fixtures/nomembers/NoMembers.vbp")
status=0
"$larkspan" report --format json "${projects[@]}" >"$work/report.json" || status=$?
# 1: the report holds error values, which the fixtures have on purpose.
[ "$status" -le 1 ] || { echo "windows-tests: larkspan report failed ($status)" >&2; exit 1; }
c++ -std=c++20 -O1 -Wall -Wextra -Itests tests/windows/expected_values.cpp -o "$work/expected_values"
"$work/expected_values" "$work/report.json" "$work/report.vbs" "$work/arrays.txt"
# Wine's drive Z: is the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
fixtures_windows=$(windows_path "$fixtures")

# Windows programs run from the scratch folder, never from the checkout:
# whatever one does to its current folder stays there.
cd "$work"

stage "fresh Wine prefix"
timeout 300 "$wine64" wineboot -i >/dev/null 2>&1

failed=0
# Runs a test program; it passes when it exits 0 and says PASS (GoogleTest:
# PASSED).
run_test() {
  local name=$1; shift
  local output rc=0
  local verdict='^(PASS|\[  PASSED  \])'
  output=$(timeout 300 "$@" 2>&1) || rc=$?
  if [ $rc -eq 0 ] && grep -Eq "$verdict" <<<"$output"; then
    echo "   ok   $name: $(grep -E "$verdict" <<<"$output" | tail -1)"
  else
    echo "   FAIL $name (exit $rc)"
    sed 's/^/        /' <<<"$output"
    failed=1
    return 1
  fi
}

# The classes part of the registry, both views (the 32-bit one is below
# Wow6432Node), as text.
export_classes() {
  local out=$1 hive
  : >"$out"
  for hive in 'HKLM\Software\Classes' 'HKCU\Software\Classes'; do
    rm -f "$work/hive.reg"
    if "$wine64" reg export "$hive" "$work/hive.reg" /y >/dev/null 2>&1; then
      iconv -f UTF-16LE -t UTF-8 "$work/hive.reg" | tr -d '\r' >>"$out"
    else
      echo "(no $hive)" >>"$out"
    fi
  done
}

for arch in i686 x86_64; do
  if [ $arch = i686 ]; then loader=$wine32; system='C:\windows\syswow64'
  else loader=$wine64; system='C:\windows\system32'; fi
  build="$windows_build/win-$arch"
  dll=$(windows_path "$(cd "$build/src/automation" && pwd)/Larkspan.dll")
  stage "$arch: register, test, unregister"

  # cscript registers its own type library at its first run: that happens
  # before the registry is taken as it was.
  printf 'WScript.Echo "ready"\r\n' >"$work/ready.vbs"
  "$loader" "$system\\cscript.exe" //nologo "$(windows_path "$work/ready.vbs")" >/dev/null
  export_classes "$work/before.txt"
  if ! "$loader" "$system\\regsvr32.exe" /s "$dll"; then
    echo "   FAIL $arch: regsvr32 $dll"; failed=1; continue
  fi
  export_classes "$work/registered.txt"
  if grep -q 'Larkspan.ProjectBasics' "$work/registered.txt"; then
    echo "   ok   registered: $(diff "$work/before.txt" "$work/registered.txt" | grep -c '^>') lines added"
  else
    echo "   FAIL $arch: the registration is not in the exported classes"; failed=1
  fi

  run_test "test_windows_platform" "$loader" "$build/tests/windows/test_windows_platform.exe" || true
  run_test "typelib_check" "$loader" "$build/tests/windows/typelib_check.exe" "$dll" || true
  run_test "late_bound_check" "$loader" "$build/tests/windows/late_bound_check.exe" \
    "$(windows_path "$work/arrays.txt")" || true
  for script in objects errors idioms report; do
    body="$root/tests/windows/$script.vbs"
    [ $script = report ] && body="$work/report.vbs"
    { cat "$root/tests/windows/lib.vbs" "$body"; printf '\r\nFinish\r\n'; } >"$work/run_$script.vbs"
    if ! run_test "$script.vbs" "$loader" "$system\\cscript.exe" //nologo \
         "$(windows_path "$work/run_$script.vbs")" "$fixtures_windows"; then
      # Wine's cscript does not print a script's syntax errors: show them.
      WINEDEBUG=fixme+vbscript "$loader" "$system\\cscript.exe" //nologo \
        "$(windows_path "$work/run_$script.vbs")" "$fixtures_windows" 2>&1 |
        grep 'parser_error' | sed 's/^/        /' || true
    fi
  done

  # About: at once error 68 without a display; under Xvfb the dialog is
  # found, checked and closed three ways. Wine picks its display driver when
  # its server starts, so the server is restarted in between.
  wineserver -k >/dev/null 2>&1 || true
  run_test "about_check without a display" "$loader" \
    "$build/tests/windows/about_check.exe" --no-display || true
  wineserver -k >/dev/null 2>&1 || true
  screenshot="$(cd "$build" && pwd)/about_dialog.bmp"
  run_test "about_check under Xvfb" xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    "$loader" "$build/tests/windows/about_check.exe" "$(windows_path "$screenshot")" || true
  wineserver -k >/dev/null 2>&1 || true
  [ -f "$screenshot" ] && echo "        screenshot: $screenshot"

  if "$loader" "$system\\regsvr32.exe" /s /u "$dll"; then
    export_classes "$work/after.txt"
    if diff -u "$work/before.txt" "$work/after.txt" >"$work/left.diff"; then
      echo "   ok   regsvr32 /u left the registry as it was"
    else
      echo "   FAIL $arch: regsvr32 /u left the registry changed:"
      head -40 "$work/left.diff" | sed 's/^/        /'
      failed=1
    fi
  else
    echo "   FAIL $arch: regsvr32 /u $dll"; failed=1
  fi
done

stage "done"
if [ $failed -ne 0 ]; then
  echo "windows-tests: FAILED" >&2
  exit 1
fi
echo "windows-tests: all passed in $(( $(date +%s) - start ))s"
