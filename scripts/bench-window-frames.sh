#!/usr/bin/env bash
# bench-window-frames.sh [WINDOW MANAGER...]: how long each framed window of the real
# program keeps its frame off the screen after it is first mapped, on each screen size of
# CORVALO_BENCH_SCREENS (default: 1024x600 1280x800 1920x1080) at each scale of
# CORVALO_BENCH_SCALES (default: 1 1.5 2), under each window manager (default: every one
# of scripts/lib/window-managers.sh, and none) started before the program, and under
# openbox, fluxbox and xfwm4 started after it.
# The image editor and the settings window are opened twice each from the library;
# corvalo_window_frame_trace reads each frame every 2 ms for a second after its map. Prints
# one line per window and open: the window manager, when it started, the screen and scale,
# the window and the milliseconds until the frame was on the screen for good (0: on the
# screen from its map; 1000: off for the whole second), or one "desktop-not-up" line for a
# desktop whose window manager or program did not come up. Uses the build in
# $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}
trace="$build/bin/corvalo_window_frame_trace"
read -r -a screens <<<"${CORVALO_BENCH_SCREENS:-1024x600 1280x800 1920x1080}"
read -r -a scales <<<"${CORVALO_BENCH_SCALES:-1 1.5 2}"

wait_for_caller=bench-window-frames
failures=0
# shellcheck source=lib/bench-desktop.sh
. scripts/lib/bench-desktop.sh
managers=("$@")
[ ${#managers[@]} -eq 0 ] && read -r -a managers <<<"$(window_managers)"

# open_and_trace KEY NAME: from the library, opens the window and prints its trace.
open_and_trace() {
  local key=$1 name=$2 out
  out=$(mktemp)
  "$trace" "$name" 1000 >"$out" &
  local tracer=$!
  [ -n "$(bench_visible Corvalo)" ] || { xdotool key ctrl+shift+v; wait_for 10 bench_shown Corvalo || true; }
  sleep 0.3
  xdotool key "$key"
  # A window never mapped, or a program that ended, fails the run.
  wait "$tracer" || failures=$((failures + 1))
  process_running "$corvalo" || { echo "$label: corvalo ended" >&2; failures=$((failures + 1)); }
  echo "$label $(cat "$out")"
  rm -f "$out"
  for _ in 1 2 3; do
    [ -z "$(bench_visible "$name")" ] && break
    xdotool key Escape
    sleep 0.5
  done
}

run_desktop() {
  local manager=$1 first=$2 screen=$3 scale=$4
  label="$manager $first $screen@$scale"
  # A desktop that does not come up fails its row; the other rows are still measured.
  if ! start_bench_desktop "$manager" "$first" "$screen" "$scale"; then
    echo "$label desktop-not-up"
    failures=$((failures + 1))
    stop_bench_desktop
    return 0
  fi
  convert -size 1800x1200 gradient:navy-orange png:- | xclip -selection clipboard -t image/png
  sleep 1
  for _ in 1 2; do open_and_trace ctrl+e "Edit Image"; done
  for _ in 1 2; do open_and_trace ctrl+comma General; done
  stop_bench_desktop
}

for screen in "${screens[@]}"; do
  for scale in "${scales[@]}"; do
    for manager in "${managers[@]}"; do
      run_desktop "$manager" first "$screen" "$scale"
    done
    for manager in openbox fluxbox xfwm4; do
      case " ${managers[*]} " in *" $manager "*) run_desktop "$manager" after "$screen" "$scale" ;; esac
    done
  done
done
exit $((failures > 0))
