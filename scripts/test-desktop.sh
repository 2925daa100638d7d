#!/usr/bin/env bash
# test-desktop.sh KIND COMMAND...: runs COMMAND inside the headless desktop that
# one kind of test needs, and ends everything it started when COMMAND ends.
#   offscreen  no display at all (Qt's offscreen platform)
#   x11        Xvfb
#   x11-wm     Xvfb and a window manager, so there is an active window
#   tray       Xvfb, a window manager and a system tray host
#   atspi      Xvfb, a window manager and a private session bus with the accessibility bus
#   x11-own    nothing: each test starts its own X servers and window managers
set -euo pipefail

kind=$1
shift

if [ "$kind" = offscreen ]; then
  QT_QPA_PLATFORM=offscreen exec "$@"
fi
if [ "$kind" = x11-own ]; then
  exec "$@"
fi

# The accessibility desktop runs inside its own session bus; re-enter this script there.
if [ "$kind" = atspi ] && [ -z "${CORVALO_IN_TEST_BUS:-}" ]; then
  CORVALO_IN_TEST_BUS=1 exec dbus-run-session -- "$0" atspi "$@"
fi

started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${display_file:-}" ] && rm -f "$display_file"
}
trap cleanup EXIT

wait_for_caller=test-desktop
# shellcheck source=lib/wait-for.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/wait-for.sh"

# Xvfb picks a free display itself and tells us which one. -noreset: otherwise it resets
# whenever its last client leaves (each probe, each test's program) and refuses the clients
# that connect during the reset.
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
started+=($!)
wait_for 30 test -s "$display_file"
export DISPLAY=":$(head -n1 "$display_file")"
export QT_QPA_PLATFORM=xcb
wait_for 30 xdpyinfo

start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  started+=($!)
  wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

if [ "$kind" != x11 ]; then
  # A window manager that did not come up (seen once on a machine under heavy load) is
  # started again, once, before the whole group of tests is given up.
  if ! start_window_manager; then
    kill "${started[-1]}" 2>/dev/null || true
    start_window_manager
  fi
fi

if [ "$kind" = tray ]; then
  trayer --edge top --align right --widthtype pixel --width 200 --height 24 >/dev/null 2>&1 &
  started+=($!)
  wait_for 30 xdotool search --classname trayer
fi

if [ "$kind" = atspi ]; then
  # Asking for the accessibility bus's address starts it through D-Bus activation;
  # it ends with the private session bus.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  wait_for 30 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
fi

"$@"
