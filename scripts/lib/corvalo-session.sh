# Sourced by the load scripts, with bench-run.sh (set `build` and
# `bench_name` first): one user of the real program on the script's headless desktop, and
# what its process holds.
#   corvalo_user DIR          a fresh user in DIR (HOME and the XDG folders)
#   corvalo_settings K=V ...  sets numbers or words in that user's settings.json
#   start_corvalo / stop_corvalo (SIGTERM; the program must end, with status 0, within
#     $CORVALO_BENCH_QUIT_SECONDS, default 60)
#   rss_kib, rss_part_kib RssAnon/RssFile, fd_count, thread_count, heap_figures (in use and held, KiB, from SIGUSR1)
#     each ends the script with a message once the program has ended: no figure is made up
#   activate_window WINDOW, clipboard_text
#   show_history_panel        presses the paste-from-history hot key; returns once the panel takes keys
#   close_start_library       waits for the library the program opens when it starts, then closes it
#   wait_for_steady_rss       until the RSS holds within 1 MiB for three seconds (at most two minutes)
#   require_running           ends the script unless the program still runs
#   capture_area KEYS X1 Y1 X2 Y2   presses a capture hot key and drags the area
# `corvalo` is the program's pid, `home` the user's folder.

# shellcheck source=bench-run.sh
. scripts/lib/bench-run.sh

corvalo_user() {
  home=$1
  mkdir -p "$home"
  export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
  export XDG_RUNTIME_DIR=$home/run
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

corvalo_starts=0
corvalo_data() { echo "$XDG_DATA_HOME/org.corvalo.Corvalo"; }

# The tutorial is set aside, so that only the work the script does shows on the screen.
corvalo_settings() {
  mkdir -p "$(corvalo_data)"
  python3 - "$(corvalo_data)/settings.json" "$@" <<'PY'
import json, os, sys
path = sys.argv[1]
settings = json.load(open(path)) if os.path.exists(path) else {}
settings.setdefault("onboardingProgress", {"completedBasicSteps": [], "status": "skipped", "tutorialVersion": 1})
settings["onboardingProgress"]["status"] = "skipped"
for pair in sys.argv[2:]:
    key, value = pair.split("=", 1)
    settings[key] = int(value) if value.lstrip("-").isdigit() else value
json.dump(settings, open(path, "w"), indent=2, sort_keys=True)
PY
}

# The program's log categories (QT_LOGGING_RULES); a script may name others.
corvalo_log_rules='org.corvalo.Corvalo.presence.info=true;org.corvalo.Corvalo.capture.info=true'
# The program's parent is a shell of its own that writes down how the program ended: the
# script's shell, ended by bench_fail's SIGTERM, cannot always learn it from `wait` then.
start_corvalo() {
  local started=$bench_scratch/program.$((++corvalo_starts))
  (
    CORVALO_LOG_HISTORY_LATENCY=1 QT_LOGGING_RULES=$corvalo_log_rules \
      "$build/bin/corvalo" 2>"$home/corvalo.err" &
    echo $! >"$started.pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$started.status"
  ) &
  # The parent ends with the program: only the program is ended when the script ends.
  wait_until_written "$started.pid" 30
  [ -s "$started.pid" ] || bench_fail "the program could not be started"
  corvalo=$(cat "$started.pid")
  status_written_to "$corvalo" "$started.status"
  pids+=("$corvalo")
  watch_process "$corvalo" "the program"
  # The presence controller's first line comes once the program is up.
  wait_for 300 grep -q 'visible windows:' "$home/corvalo.err" ||
    bench_fail "the program did not come up; its last lines: $(tail -n 5 "$home/corvalo.err")"
}

# How long the program may take to end after SIGTERM before it is killed and the script fails.
corvalo_quit_seconds=${CORVALO_BENCH_QUIT_SECONDS:-60}

# stop_corvalo: SIGTERM, then waits for the program's end (sets quit_ms); ends the script
# when the program does not end within corvalo_quit_seconds (it is killed then), or ends
# with a status other than 0 or by a signal. Split in two for a script that looks at the
# program between the signal and its end.
stop_corvalo() {
  signal_corvalo_to_quit
  await_corvalo_quit
}

signal_corvalo_to_quit() {
  require_running # a program that ended before would give the time to find it gone
  unwatch_process "$corvalo"
  quit_started=${EPOCHREALTIME/[.,]/}
  kill -TERM "$corvalo"
}

await_corvalo_quit() {
  local deadline=$((SECONDS + corvalo_quit_seconds))
  # A stopped program would not act on the signal.
  while process_running "$corvalo" && ! process_stopped "$corvalo" && [ $SECONDS -lt $deadline ]; do
    sleep 0.05
  done
  quit_ms=$(((${EPOCHREALTIME/[.,]/} - quit_started) / 1000))
  if process_stopped "$corvalo"; then
    kill -KILL "$corvalo"
    bench_fail "the program (pid $corvalo) is stopped (SIGSTOP) and cannot quit on SIGTERM; killed"
  fi
  if process_running "$corvalo"; then
    kill -KILL "$corvalo"
    bench_fail "the program (pid $corvalo) had not ended $corvalo_quit_seconds s after SIGTERM; killed"
  fi
  remember_exit "$corvalo"
  [ "${ended_statuses[$corvalo]}" -eq 0 ] ||
    bench_fail "the program (pid $corvalo) ended with $(status_description "${ended_statuses[$corvalo]}") after SIGTERM"
}

# KiB as MiB with one decimal; "-" (a figure not read) stays "-".
mib() { awk -v k="$1" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }'; }
# status_field NAME: the number in the program's /proc status line NAME. Ends the script
# once the program has ended (its status then holds no memory lines).
status_field() {
  local value
  value=$(awk -v name="$1:" '$1 == "State:" && $2 == "Z" { exit } $1 == name { print $2 }' \
    "/proc/$corvalo/status" 2>/dev/null || true)
  if [ -z "$value" ]; then
    # A process gives up its memory early in its exit and closes its files after; the
    # failure report names how it ended only once it has ended.
    local deadline=$((SECONDS + 10))
    while process_running "$corvalo" && [ $SECONDS -lt $deadline ]; do
      sleep 0.05
    done
    bench_fail "the program (pid $corvalo) has ended; its $1 cannot be read"
  fi
  echo "$value"
}
# Ends the script unless the program still runs, and is not stopped.
require_running() {
  status_field VmRSS >/dev/null
  ! process_stopped "$corvalo" || bench_fail "the program (pid $corvalo) is stopped (SIGSTOP)"
}
rss_kib() { status_field VmRSS; }
rss_part_kib() { status_field "$1"; }

wait_for_steady_rss() {
  local last=0 steady=0 now
  for _ in $(seq 240); do
    now=$(rss_kib)
    if [ $((now - last)) -lt 1024 ] && [ $((last - now)) -lt 1024 ]; then
      steady=$((steady + 1))
    else
      steady=0
    fi
    [ $steady -ge 6 ] && return
    last=$now
    sleep 0.5
  done
  echo "note: the program's RSS did not hold still within two minutes; read as it was" >&2
}
peak_rss_kib() { status_field VmHWM; }
thread_count() {
  require_running
  status_field Threads
}
fd_count() {
  require_running
  find "/proc/$corvalo/fd" -mindepth 1 -maxdepth 1 | wc -l
}

# "IN_USE HELD" in KiB: the allocator's figures, which the program writes on SIGUSR1.
# Absent ("- -") from a build that does not catch SIGUSR1.
heap_figures() {
  local before caught
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$corvalo/status")
  if (((16#$caught & 0x200) == 0)); then
    echo "- -"
    return
  fi
  before=$(grep -c '^CORVALO_HEAP ' "$home/corvalo.err" || true)
  kill -USR1 "$corvalo"
  # An earlier line would be an earlier moment's figures.
  wait_for 10 heap_lines_more_than "$before" || bench_fail "the program wrote no heap figures for SIGUSR1 in 10 s"
  grep '^CORVALO_HEAP ' "$home/corvalo.err" | tail -n1 |
    sed -E 's/.*in_use_bytes=([0-9]+) held_bytes=([0-9]+).*/\1 \2/' | awk '{ printf "%d %d\n", $1 / 1024, $2 / 1024 }'
}
heap_lines_more_than() { [ "$(grep -c '^CORVALO_HEAP ' "$home/corvalo.err" || true)" -gt "$1" ]; }

history_ready_count() { grep -c '^CORVALO_HISTORY_KEY_READY_MS ' "$home/corvalo.err" || true; }
history_ready_more_than() { [ "$(history_ready_count)" -gt "$1" ]; }
shows_no_window() { grep 'visible windows:' "$home/corvalo.err" | tail -n1 | grep -q 'visible windows: ;'; }
# The program opens the library itself when it starts (the tutorial set aside). A window the
# script activates while that panel opens can lose the keyboard to it at any moment: it is
# waited for until it takes keys, then closed.
close_start_library() {
  wait_for 20 history_ready_more_than 0 ||
    bench_fail "the library the program opens when it starts did not take keys in 20 s"
  xdotool key Escape
  wait_for 10 shows_no_window || bench_fail "the library the program opened when it started did not close on Escape"
}
# What the script then measures is the panel on screen, not a key press that showed nothing.
show_history_panel() {
  local before
  before=$(history_ready_count)
  xdotool key ctrl+shift+v
  wait_for 20 history_ready_more_than "$before" || bench_fail "the library panel did not take keys in 20 s"
}

# activate_window WINDOW: brings WINDOW to the front; a window that does not become active
# in 10 s ends the script (xdotool alone would wait for ever).
activate_window() {
  local active
  if ! timeout 10 xdotool windowactivate --sync "$1" >/dev/null; then
    active=$(xdotool getactivewindow 2>/dev/null || true)
    bench_fail "window $1 did not become active in 10 s; the active window: ${active:-none}${active:+ \"$(xdotool getwindowname "$active" 2>/dev/null || true)\"}"
  fi
}

# What the clipboard holds; nothing when its owner does not answer in 10 s.
clipboard_text() { timeout 10 xclip -o -selection clipboard 2>/dev/null || true; }

captured_count() { grep -c 'captured [0-9]*x[0-9]*' "$home/corvalo.err" || true; }
captures_more_than() { [ "$(captured_count)" -gt "$1" ]; }

# The selection overlay holds the pointer once it is mapped.
capture_area() {
  local keys=$1 before
  before=$(captured_count)
  xdotool key "$keys"
  sleep 0.8
  xdotool mousemove "$2" "$3" mousedown 1 mousemove $((($2 + $4) / 2)) $((($3 + $5) / 2)) \
    mousemove "$4" "$5" mouseup 1
  wait_for 20 captures_more_than "$before"
}

# A window whose lines an OCR capture reads: xterm in a large font at X,Y.
show_text_window() {
  xterm -fa 'DejaVu Sans Mono' -fs 16 -geometry 52x8+"$1"+"$2" -bg white -fg black \
    -e sh -c 'printf "Quarterly numbers are ready\nThe invoice 4711 ships on Tuesday\nCall the office before noon\n"; exec sleep 100000' &
  pids+=($!)
  sleep 1
}
