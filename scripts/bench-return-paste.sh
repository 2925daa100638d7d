#!/usr/bin/env bash
# bench-return-paste.sh [WINDOW MANAGER...]: how many of the user's pastes from the library
# reach the application the user came from, under each window manager (default: those the
# window-manager tests run, and none). On a screen of CORVALO_BENCH_SCREEN pixels (default
# 1280x800) at scale CORVALO_BENCH_SCALE (default 1), another application (the test window
# peer) has the keys; the library is opened with its hot key CORVALO_BENCH_PASTES times
# (default 20) and Return pressed once the library has the keys, as a user does. Prints one
# line per manager: "MANAGER pastes N/COUNT" (N: the Ctrl+V the application received);
# fails unless every paste arrived. Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}
screen=${CORVALO_BENCH_SCREEN:-1280x800}
scale=${CORVALO_BENCH_SCALE:-1}
count=${CORVALO_BENCH_PASTES:-20}

wait_for_caller=bench-return-paste
failures=0
# shellcheck source=lib/bench-desktop.sh
. scripts/lib/bench-desktop.sh
managers=("$@")
[ ${#managers[@]} -eq 0 ] && managers=(openbox fluxbox xfwm4 metacity icewm i3 awesome twm xmonad herbstluftwm none)

focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
pastes() { grep -c '^key Ctrl+V$' "$peer_log" || true; }
pasted() { [ "$(pastes)" -ge "$1" ]; }

# Gives the application the keys, through the window manager where it keeps an active
# window (as a click would), else directly.
focus_peer() {
  xdotool windowactivate "$peer_window" 2>/dev/null || xdotool windowfocus "$peer_window"
  wait_for 10 focused "$peer_window"
}

run_desktop() {
  local manager=$1 library attempt
  start_bench_desktop "$manager" first "$screen" "$scale"
  printf '%s' "Bring the quarterly figures on Thursday." | xclip -selection clipboard
  peer_log=$(mktemp)
  local width=${screen%x*} height=${screen#*x}
  # Under the pointer, in the middle: twm gives the keys to the window under it.
  xdotool mousemove $((width / 2)) $((height / 2))
  QT_QPA_PLATFORM=xcb "$build/bin/corvalo_window_peer" --title Notes \
    --position "$((width / 2 - 200)),$((height / 2 - 120))" >"$peer_log" 2>/dev/null &
  started+=($!)
  wait_for 30 grep -q '^ready ' "$peer_log"
  peer_window=$(sed -n 's/^ready //p' "$peer_log" | head -n1)
  for ((attempt = 1; attempt <= count; attempt++)); do
    focus_peer || true
    xdotool key ctrl+shift+v
    if wait_for 10 bench_shown Corvalo; then
      library=$(bench_visible Corvalo)
      # The user sees the search field take the keys; a library that never takes them
      # gets the Return all the same, and its paste is then missed.
      wait_for 5 focused "$library" || true
    fi
    xdotool key Return
    wait_for 5 pasted "$attempt" || true
    wait_for 10 bench_gone Corvalo || { xdotool key Escape; wait_for 10 bench_gone Corvalo || true; }
  done
  local received
  received=$(pastes)
  echo "$manager pastes $received/$count"
  [ "$received" -eq "$count" ] || failures=$((failures + 1))
  rm -f "$peer_log"
  stop_bench_desktop
}

for manager in "${managers[@]}"; do
  run_desktop "$manager"
done
exit $((failures > 0))
