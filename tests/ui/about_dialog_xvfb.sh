#!/usr/bin/env bash
# The About dialog on a real X server (run under xvfb-run at 96 DPI):
# its title and size, a screenshot, Enter and Esc closing it, and System Info
# with an empty registry store showing its message box; then the same dialog
# from About called through the automation server and from `larkspan about`
# (each skipped when given as -).
#   about_dialog_xvfb.sh DRIVER ARTIFACT_DIR [AUTOMATION_DRIVER|- [LARKSPAN|-]]
set -euo pipefail
driver=$1
artifacts=$2
automation_driver=${3:--}
larkspan=${4:--}
mkdir -p "$artifacts"
log=$artifacts/driver.log
export LARKSPAN_REGISTRY=$artifacts/registry.reg  # empty until step 6
rm -f "$LARKSPAN_REGISTRY"

fail() { echo "FAIL: $*" >&2; echo "--- driver output:" >&2; cat "$log" >&2 || true; exit 1; }

for tool in xdotool xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh ui)" >&2; exit 1; }
done

"$driver" 5 >"$log" 2>&1 &
driver_pid=$!
trap 'kill "$driver_pid" 2>/dev/null || true' EXIT

# Waits (up to 20 s) for a visible window whose name matches $1; prints its id.
find_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1 ||
    fail "no window named $1"
}
# Waits (up to 20 s) for a line of the driver's output matching $1.
wait_for_line() {
  for _ in $(seq 200); do
    grep -q "$1" "$log" && return 0
    kill -0 "$driver_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$2"
}
# Waits (up to 20 s) for the driver to report its n-th return from About.
wait_for_return() { wait_for_line "^About returned $1\$" "About did not return a ${1}th time"; }
# Waits (up to 20 s) for the driver to end; fails unless it exits with 0.
wait_for_exit() {
  for _ in $(seq 200); do kill -0 "$driver_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$driver_pid" 2>/dev/null && fail "$1 is still running"
  local status=0
  wait "$driver_pid" || status=$?
  [ "$status" = 0 ] || fail "$1 exited with $status"
}
# The client size of window $1 as WIDTHxHEIGHT.
window_size() {
  local geometry
  geometry=$(xwininfo -id "$1")
  echo "$(awk '/Width:/ {print $2}' <<<"$geometry")x$(awk '/Height:/ {print $2}' <<<"$geometry")"
}
# Waits for the About dialog at its size; prints its id.
find_about() {
  local about size
  about=$(find_window '^About Larkspan$')
  size=$(window_size "$about")
  [ "$size" = 382x237 ] || fail "size $size, expected 382x237"
  echo "$about"
}
wait_gone() {
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    sleep 0.1
  done
  fail "window $1 is still shown"
}
# The red,green,blue (0-255) of pixel x=$2 y=$3 of image $1.
pixel() {
  local p="p{$2,$3}"
  convert "$1" -format "%[fx:round(255*$p.r)],%[fx:round(255*$p.g)],%[fx:round(255*$p.b)]" info:
}

# 1. The dialog: title, client size, the etched rule, a screenshot.
about=$(find_window '^About Larkspan$')
[ "$(xdotool getwindowname "$about")" = "About Larkspan" ] || fail "title"
geometry=$(xwininfo -id "$about")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 382 ] && [ "$height" = 237 ] || fail "size ${width}x${height}, expected 382x237"
# Fixed size (the window manager is asked for no resizing), a dialog, an icon
# in both sizes.
hints=$(xprop -id "$about" WM_NORMAL_HINTS)
grep -q "minimum size: 382 by 237" <<<"$hints" && grep -q "maximum size: 382 by 237" <<<"$hints" ||
  fail "size hints: $hints"
xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "not a dialog"
icons=$(xprop -id "$about" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[ "$icons" = "Icon (32 x 32) Icon (16 x 16) " ] || fail "icons: $icons"
sleep 0.5  # let it draw
import -window "$about" "$artifacts/about-dialog.png"
# Grey (128) above white (255): the etched rule between texts and buttons.
grey=$(pixel "$artifacts/about-dialog.png" 100 163)
white=$(pixel "$artifacts/about-dialog.png" 100 164)
[ "$grey" = 128,128,128 ] || fail "the rule's grey line is $grey"
[ "$white" = 255,255,255 ] || fail "the rule's white line is $white"
[ "$(pixel "$artifacts/about-dialog.png" 100 166)" != 255,255,255 ] || fail "the rule is too thick"
echo "dialog ${width}x${height}, screenshot $artifacts/about-dialog.png"

# 2. Enter closes it and About returns.
xdotool windowfocus --sync "$about"
xdotool key Return
wait_for_return 1
wait_gone "$about"
echo "Enter: About returned"

# 3. Esc closes it the next time.
about=$(find_window '^About Larkspan$')
xdotool windowfocus --sync "$about"
xdotool key Escape
wait_for_return 2
wait_gone "$about"
echo "Esc: About returned"

# 4. System Info with an empty store: the message box, the dialog stays open.
about=$(find_window '^About Larkspan$')
# The middle of cmdSysInfo (4260, 3075, 1245, 345 twips).
xdotool mousemove --window "$about" 325 216 click 1
box=$(find_window '^Larkspan$')
sleep 0.3
import -window "$box" "$artifacts/sysinfo-message.png"
echo "message box shown, screenshot $artifacts/sysinfo-message.png"
grep -q "About returned 3" "$log" && fail "About returned while the message box was up"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_gone "$box"
xwininfo -id "$about" | grep -q 'Map State: IsViewable' || fail "the dialog closed with the message box"
xdotool windowfocus --sync "$about"
xdotool key Escape
wait_for_return 3
echo "System Info: message shown, the dialog stayed open until Esc"

# 5. Alt+S presses System Info and gives it the focus, which it gets back
#    when the box closes: Enter then presses System Info again.
about=$(find_window '^About Larkspan$')
xdotool windowfocus --sync "$about"
xdotool key alt+s
box=$(find_window '^Larkspan$')
xdotool windowfocus --sync "$box"
xdotool key Return
wait_gone "$box"
xdotool windowfocus --sync "$about"
xdotool key Return
box=$(find_window '^Larkspan$')
xdotool windowfocus --sync "$box"
xdotool key Escape
wait_gone "$box"
xdotool windowfocus --sync "$about"
xdotool key Escape
wait_for_return 4
echo "Alt+S: message shown; the focus came back to System Info"

[ ! -e "$LARKSPAN_REGISTRY" ] || fail "System Info wrote the registry store"

# 6. With the program registered, System Info starts it and shows no message.
program=$artifacts/fake-msinfo
marker=$artifacts/fake-msinfo.ran
rm -f "$marker"
printf '#!/bin/sh\necho "$#" > "%s"\n' "$marker" >"$program"
chmod +x "$program"
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"PATH"="%s"\n' \
  "$program" >"$LARKSPAN_REGISTRY"
about=$(find_window '^About Larkspan$')
xdotool mousemove --window "$about" 325 216 click 1
for _ in $(seq 100); do [ -s "$marker" ] && break; sleep 0.1; done
[ "$(cat "$marker" 2>/dev/null)" = 0 ] || fail "the registered program was not started without arguments"
sleep 0.3
[ -z "$(xdotool search --onlyvisible --name '^Larkspan$' 2>/dev/null)" ] || fail "a message box came up"
xdotool windowfocus --sync "$about"
xdotool key Escape
wait_for_return 5
echo "System Info started the registered program"

wait_for_exit driver

# 7. About through the automation server: Invoke on its DISPID, then the
#    early-bound entry; each returns S_OK once the dialog is closed.
if [ "$automation_driver" != - ]; then
  log=$artifacts/automation-driver.log
  "$automation_driver" >"$log" 2>&1 &
  driver_pid=$!
  # Closes the dialog with a key; the driver's line for the call says S_OK.
  close_and_expect_ok() {  # key call
    about=$(find_about)
    xdotool windowfocus --sync "$about"
    xdotool key "$1"
    wait_for_line "^$2 returned" "$2 did not return"
    wait_gone "$about"
    grep -qx "$2 returned 0x00000000" "$log" || fail "$2 did not return S_OK"
  }
  close_and_expect_ok Return 'Invoke About'
  close_and_expect_ok Escape 'About entry'
  wait_for_exit "the automation driver"
  echo "automation server: Invoke and the early-bound entry returned S_OK"
fi

# 8. `larkspan about`: the dialog, closed with Esc, and exit status 0.
if [ "$larkspan" != - ]; then
  log=$artifacts/larkspan-about.log
  "$larkspan" about >"$log" 2>&1 &
  driver_pid=$!
  about=$(find_about)
  xdotool windowfocus --sync "$about"
  xdotool key Escape
  wait_for_exit "larkspan about"
  wait_gone "$about"
  echo "larkspan about: Esc closed it, exit status 0"
fi

trap - EXIT
echo "PASS"
