#!/usr/bin/env bash
# bench-huge-item-save.sh [MEGABYTES]: the real program's saves with a huge text in the
# history, on a headless desktop with a window manager. The history holds 2,000 short
# copies and, newest, a text of MEGABYTES MB (default 300; ASCII lines with quotes and
# tabs, within the default storage budget).
#  1. Starts the program over it; once it is open, another client makes one short copy.
#     Reports the time from the copy to the saved history holding it, then sends SIGTERM
#     at once and reports the time the program takes to end, whether the file holds the
#     short copy after it, and the RSS before the copy and its peak from the copy to the
#     end, against the file's size.
#  2. The same once more: the records now come from the file the program wrote itself.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=${1:-300}
build=${CORVALO_BUILD_DIR:-build}
# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count MEGABYTES "$megabytes"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-huge-item-save
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill corvalo_clipboard_peer
work=$bench_scratch

corvalo_user "$work/user"
"$build/bin/corvalo_history_fill" 2000 "huge:$megabytes"
corvalo_settings
json=$(corvalo_data)/clipboard.json

now_ms() { # a wall clock in milliseconds
  local t=$EPOCHREALTIME
  echo "${t/[.,]/}" | awk '{ printf "%.0f", $1 / 1000 }'
}
since() { echo $(($(now_ms) - $1)); }

# The newest record comes first in the file: its head shows whether a copy is saved.
saved_head_holds() { head -c 65536 "$json" 2>/dev/null | grep -q "$1"; }
file_mb() { awk -v b="$(stat -c %s "$json")" 'BEGIN { printf "%.0f", b / 1000000 }'; }

# Peak RSS from now on, read until the program ends (VmHWM is reset first).
watch_peak() {
  echo 5 >"/proc/$corvalo/clear_refs"
  (
    while peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$corvalo/status" 2>/dev/null) && [ -n "$peak" ]; do
      echo "$peak" >"$work/peak"
      sleep 0.05
    done
  ) &
  watcher=$!
  pids+=("$watcher")
}
watcher_ended() { ! process_running "$watcher"; }

copy_round=0
short_copy_then_quit() { # $1: the round's name
  copy_round=$((copy_round + 1))
  local text="short copy $copy_round of the huge-item run" started saved peer
  rm -f "$work/series.in" "$work/series.out"
  mkfifo "$work/series.in"
  "$build/bin/corvalo_clipboard_peer" series <"$work/series.in" >"$work/series.out" &
  peer=$!
  pids+=("$peer")
  watch_process "$peer" "the copying client"
  exec 7>"$work/series.in"
  wait_for 10 grep -q '^ready' "$work/series.out" || bench_fail "the copying client did not come up"
  local before
  before=$(rss_kib)
  watch_peak
  echo "text $text" >&7
  wait_for 10 grep -q '^copied 1' "$work/series.out" || bench_fail "the short copy was not made"
  started=$(now_ms)
  wait_for 120 saved_head_holds "$text" || bench_fail "the short copy was not saved"
  saved=$(since "$started")
  stop_corvalo
  # The watcher ends by itself once the program's status is gone; its last figure stands.
  wait_for 5 watcher_ended || bench_fail "the peak watcher ran on after the program had ended"
  unwatch_process "$peer"
  exec 7>&-
  local kept=no
  saved_head_holds "$text" && kept=yes
  awk -v name="$1" -v saved="$saved" -v ended="$quit_ms" -v kept="$kept" -v peak="$(cat "$work/peak")" -v before="$before" \
    -v file="$(stat -c %s "$json")" 'BEGIN {
    printf "%s: short copy on disk after %.2f s; SIGTERM to exit %.2f s; copy saved at exit: %s; ", name, saved / 1000, ended / 1000, kept
    printf "RSS before the copy %.0f MB, peak %.0f MB = %.2f x the file (%.0f MB)\n", before * 1024 / 1000000,
           peak * 1024 / 1000000, peak * 1024 / file, file / 1000000
  }'
}

echo "clipboard.json: $(file_mb) MB, 2,001 records"
for round in 1 2; do
  started=$(now_ms)
  start_corvalo
  # Open once the resident size holds still.
  wait_for_steady_rss
  echo "start $round: up and steady after $(awk -v t="$(since "$started")" 'BEGIN { printf "%.1f", t / 1000 }') s"
  short_copy_then_quit "round $round"
done
