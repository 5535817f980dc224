#!/usr/bin/env bash
# The About dialog at another DPI and from two threads at once (run under
# xvfb-run at 120 DPI): the size follows the DPI, and the two threads' dialogs
# come up one after the other, each returning when closed.
#   about_dialog_threads_xvfb.sh DRIVER ARTIFACT_DIR
set -euo pipefail
driver=$1
artifacts=$2
mkdir -p "$artifacts"
log=$artifacts/threads-driver.log
fail() { echo "FAIL: $*" >&2; echo "--- driver output:" >&2; cat "$log" >&2 || true; exit 1; }
for tool in xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh ui)" >&2; exit 1; }
done

"$driver" --threads 2 >"$log" 2>&1 &
driver_pid=$!
trap 'kill "$driver_pid" 2>/dev/null || true' EXIT

returns() { grep -c '^About returned on a thread$' "$log" || true; }
close_one() {
  local about count
  about=$(timeout 20 xdotool search --sync --onlyvisible --name '^About Larkspan$' | head -n1) ||
    fail "no dialog"
  [ "$(xdotool search --onlyvisible --name '^About Larkspan$' | wc -l)" = 1 ] ||
    fail "two dialogs at once"
  # 5730 x 3555 twips at 120 DPI.
  geometry=$(xwininfo -id "$about")
  size="$(awk '/Width:/ {print $2}' <<<"$geometry")x$(awk '/Height:/ {print $2}' <<<"$geometry")"
  [ "$size" = 478x296 ] || fail "size $size at 120 DPI, expected 478x296"
  count=$(returns)
  xdotool windowfocus --sync "$about"
  xdotool key Escape
  for _ in $(seq 200); do
    [ "$(returns)" -gt "$count" ] && return 0
    sleep 0.1
  done
  fail "About did not return"
}
close_one
close_one
wait "$driver_pid" || fail "driver exited with $?"
trap - EXIT
echo "PASS: two threads, one dialog at a time, 478x296 at 120 DPI"
