# Sourced by the benches that run the real program on a desktop of their own (set `build`
# to the build folder and `wait_for_caller` first); sources wait-for.sh and
# window-managers.sh, and ends what it started when the bench ends, also on a failure.
#   start_bench_desktop MANAGER FIRST SCREEN SCALE
#       a private home, Xvfb of SCREEN pixels, the window manager MANAGER (none for none)
#       started before the program (FIRST = first) or after it (after), and the program
#       at SCALE with its library put away; sets DISPLAY, HOME and `corvalo` (its pid);
#       fails when any of them does not come up twice
#   stop_bench_desktop   ends all of it and removes the home

started=()
# A run that fails on the way leaves no display, window manager or program behind.
trap 'for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
# shellcheck source=wait-for.sh
. scripts/lib/wait-for.sh
# shellcheck source=window-managers.sh
. scripts/lib/window-managers.sh

# The program's shown window of that name. xdotool's search by pid and name also finds the
# program's tray icon, which has no name, once awesome's tray holds it: the name is checked.
# xdotool gives up with an X error when a window goes away while it looks (a window
# manager's own windows come and go): the search is then made again.
bench_visible() {
  local window said attempt
  for attempt in 1 2 3 4 5; do
    said=$(xdotool search --all --onlyvisible --pid "$corvalo" --name "^$1\$" 2>&1) || true
    [[ $said == *"X Error"* ]] || break
  done
  for window in $(grep -E '^[0-9]+$' <<<"$said"); do
    if xprop -id "$window" WM_NAME 2>/dev/null | grep -qF "= \"$1\""; then
      echo "$window"
      return
    fi
  done
}
bench_shown() { [ -n "$(bench_visible "$1")" ]; }
process_ended() { ! process_running "$1"; }
bench_gone() { [ -z "$(bench_visible "$1")" ]; }

# Started once more when it does not come up (a window manager still not up after its
# bound on a heavily loaded machine).
start_bench_desktop() {
  start_bench_desktop_once "$@" && return 0
  echo "${wait_for_caller:-bench}: the desktop did not come up; starting it again" >&2
  stop_bench_desktop
  start_bench_desktop_once "$@"
}

start_bench_desktop_once() {
  local manager=$1 first=$2 screen=$3 scale=$4
  started=()
  corvalo=
  bench_home=$(mktemp -d)
  export HOME=$bench_home XDG_DATA_HOME=$bench_home/data XDG_CONFIG_HOME=$bench_home/config
  export XDG_CACHE_HOME=$bench_home/cache XDG_RUNTIME_DIR=$bench_home/run
  mkdir -p "$XDG_DATA_HOME/org.corvalo.Corvalo" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '%s' '{"onboardingProgress": {"completedBasicSteps": [], "status": "skipped", "tutorialVersion": 1}}' \
    >"$XDG_DATA_HOME/org.corvalo.Corvalo/settings.json"
  bench_display_file=$(mktemp)
  # -noreset: a reset after the last client (the xdpyinfo probe) refuses clients meanwhile.
  Xvfb -displayfd 3 -noreset -screen 0 "${screen}x24" -nolisten tcp 3>"$bench_display_file" 2>/dev/null &
  started+=($!)
  wait_for 30 test -s "$bench_display_file" || return 1
  export DISPLAY=":$(head -n1 "$bench_display_file")"
  wait_for 30 xdpyinfo || return 1
  if [ "$manager" != none ] && [ "$first" = first ]; then start_window_manager "$manager" || return 1; fi
  QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$build/bin/corvalo" >/dev/null 2>&1 &
  corvalo=$!
  started+=("$corvalo")
  watch_process "$corvalo" corvalo
  # Without a tray the library opens at start; it is put away until asked for.
  wait_for 60 bench_shown Corvalo || return 1
  # Pressed again when the first came before the library's keys were live.
  local attempt
  for attempt in 1 2 3; do
    xdotool key Escape
    wait_for 10 bench_gone Corvalo && break
    [ "$attempt" -lt 3 ] || return 1
  done
  if [ "$manager" != none ] && [ "$first" = after ]; then start_window_manager "$manager" || return 1; fi
}

stop_bench_desktop() {
  local pid
  [ -z "$corvalo" ] || unwatch_process "$corvalo"
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A window manager whose X server ended with it may not end on its own (fluxbox once hung
  # a run here): it is killed.
  for pid in "${started[@]}"; do
    wait_for 10 process_ended "$pid" || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$bench_home" "$bench_display_file"
}
