#!/usr/bin/env bash
# bench-window-frames.sh [WINDOW MANAGER...]: how long each framed window of the real
# program keeps its frame off the screen after it is first mapped, at scale 2 on a 1280 x
# 800 screen, under each window manager (default: openbox fluxbox xfwm4 metacity icewm
# none) started before the program, and under openbox, fluxbox and xfwm4 started after it.
# The image editor and the settings window are opened twice each from the library; corvalo_window_frame_trace reads each frame every 2 ms
# for a second after its map. Prints one line per window and open: the window manager,
# when it started, the window and the milliseconds until the frame was on the screen for
# good (0: on the screen from its map). Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}
trace="$build/bin/corvalo_window_frame_trace"
managers=("$@")
[ ${#managers[@]} -eq 0 ] && managers=(openbox fluxbox xfwm4 metacity icewm none)

wait_for_caller=bench-window-frames
failures=0
started=()
# A run that fails on the way leaves no display, window manager or program behind.
trap 'for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
# shellcheck source=lib/wait-for.sh
. scripts/lib/wait-for.sh

start_window_manager() {
  case $1 in
    openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
    # a background of none: without a wallpaper tool fluxbox opens a window to complain
    fluxbox)
      mkdir -p "$HOME/.fluxbox"
      echo 'background: none' >"$HOME/.fluxbox/overlay"
      fluxbox >/dev/null 2>&1 &
      ;;
    # xfwm4 reads its settings over the session bus
    xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 & ;;
    metacity) metacity --no-composite >/dev/null 2>&1 & ;;
    icewm) icewm >/dev/null 2>&1 & ;;
  esac
  started+=($!)
  wait_for 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

visible() { xdotool search --all --onlyvisible --pid "$corvalo" --name "^$1\$" 2>/dev/null | head -n1; }
shown() { [ -n "$(visible "$1")" ]; }
gone() { [ -z "$(visible "$1")" ]; }

# open_and_trace KEY NAME: from the library, opens the window and prints its trace.
open_and_trace() {
  local key=$1 name=$2 out
  out=$(mktemp)
  "$trace" "$name" 1000 >"$out" &
  local tracer=$!
  [ -n "$(visible Corvalo)" ] || { xdotool key ctrl+shift+v; wait_for 10 shown Corvalo || true; }
  sleep 0.3
  xdotool key "$key"
  # A window never mapped, or a program that ended, fails the run.
  wait "$tracer" || failures=$((failures + 1))
  process_running "$corvalo" || { echo "$label: corvalo ended" >&2; failures=$((failures + 1)); }
  echo "$label $(cat "$out")"
  rm -f "$out"
  for _ in 1 2 3; do
    [ -z "$(visible "$name")" ] && break
    xdotool key Escape
    sleep 0.5
  done
}

run_desktop() {
  local manager=$1 first=$2
  started=()
  home=$(mktemp -d)
  export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
  mkdir -p "$XDG_DATA_HOME/org.corvalo.Corvalo" "$home/run"
  chmod 700 "$home/run"
  export XDG_RUNTIME_DIR=$home/run
  printf '%s' '{"onboardingProgress": {"completedBasicSteps": [], "status": "skipped", "tutorialVersion": 1}}' \
    >"$XDG_DATA_HOME/org.corvalo.Corvalo/settings.json"
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  started+=($!)
  wait_for 30 test -s "$display_file"
  export DISPLAY=":$(head -n1 "$display_file")"
  wait_for 30 xdpyinfo
  [ "$manager" != none ] && [ "$first" = first ] && start_window_manager "$manager"
  QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=xcb "$build/bin/corvalo" >/dev/null 2>&1 &
  corvalo=$!
  started+=("$corvalo")
  watch_process "$corvalo" corvalo
  wait_for 60 shown Corvalo
  xdotool key Escape
  wait_for 10 gone Corvalo
  [ "$manager" != none ] && [ "$first" = after ] && start_window_manager "$manager"
  label="$manager $first"
  convert -size 1800x1200 gradient:navy-orange png:- | xclip -selection clipboard -t image/png
  sleep 1
  for _ in 1 2; do open_and_trace ctrl+e "Edit Image"; done
  for _ in 1 2; do open_and_trace ctrl+comma General; done
  unwatch_process "$corvalo"
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$home" "$display_file"
}

for manager in "${managers[@]}"; do
  run_desktop "$manager" first
done
for manager in openbox fluxbox xfwm4; do
  case " ${managers[*]} " in *" $manager "*) run_desktop "$manager" after ;; esac
done
exit $((failures > 0))
