#!/usr/bin/env bash
# bench-history-latency.sh [COUNT] [ROUNDS]: times the real program's library panel from
# the paste-from-history hot key to the panel ready for keys, over a clipboard history of
# COUNT items (default 5000), ROUNDS times (default 30), on a headless desktop with a
# window manager. The program measures itself (CORVALO_LOG_HISTORY_LATENCY=1); its first
# presentation, the library it opens when it starts, which also builds the panel, is
# reported apart from those of the hot key.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-5000}
rounds=${2:-30}
build=${CORVALO_BUILD_DIR:-build}
# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count COUNT "$count"
require_count ROUNDS "$rounds"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-history-latency
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill corvalo_window_peer
corvalo_user "$bench_scratch"
lines() { grep -c "^$1 " "$home/corvalo.err" || true; }
more_lines_than() { [ "$(lines "$1")" -gt "$2" ]; }

"$build/bin/corvalo_history_fill" "$count"
corvalo_settings

"$build/bin/corvalo_window_peer" --title "Latency peer" >"$home/peer.log" 2>&1 &
pids+=($!)
watch_process $! "the window peer"
wait_for 10 grep -q '^ready ' "$home/peer.log" || bench_fail "the window peer did not come up"

corvalo_log_rules='org.corvalo.Corvalo.presence.info=true'
start_corvalo
close_start_library

# The peer names its own window: a search of the window tree can fail with BadWindow
# when a window goes away meanwhile.
peer=$(sed -n 's/^ready //p' "$home/peer.log" | head -n1)
for round in $(seq "$rounds"); do
  activate_window "$peer"
  ready=$(lines CORVALO_HISTORY_KEY_READY_MS)
  xdotool key ctrl+shift+v
  wait_for 10 more_lines_than CORVALO_HISTORY_KEY_READY_MS "$ready" ||
    bench_fail "round $round: the library panel did not take keys"
  xdotool key Escape
  sleep 0.2
done

if grep -q '^CORVALO_HISTORY_KEY_READY_TIMEOUT_MS ' "$home/corvalo.err"; then
  echo "note: some presentations never took keys:" >&2
  grep '^CORVALO_HISTORY_KEY_READY_TIMEOUT_MS ' "$home/corvalo.err" >&2
fi
stop_corvalo

summary() { # summary LINE-NAME: first value, then median, min and max of the rest
  local values
  values=$(sed -n "s/^$1 //p" "$home/corvalo.err")
  # The first is reported apart: a median needs at least one more.
  [ "$(grep -c . <<<"$values")" -ge 2 ] || bench_fail "the program wrote no $1 line after the first"
  echo "$values" | awk -v name="$1" '
    NR == 1 { first = $1; next }
    { rest[NR - 1] = $1 }
    END {
      n = asort(rest)
      median = (n % 2) ? rest[(n + 1) / 2] : (rest[n / 2] + rest[n / 2 + 1]) / 2
      printf "%-40s first %8.3f ms   then median %8.3f ms  min %8.3f  max %8.3f  (%d rounds)\n",
             name, first, median, rest[1], rest[n], n
    }'
}
echo "history items: $count"
summary CORVALO_HISTORY_PRESENT_REQUEST_MS
summary CORVALO_HISTORY_KEY_READY_MS
