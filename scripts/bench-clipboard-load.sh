#!/usr/bin/env bash
# bench-clipboard-load.sh [ROUNDS]: the real program under a heavy clipboard, on a
# headless desktop with a window manager.
#  1. Over a clipboard.json of about 200 MB, another client makes 60 short copies 0.6 s
#     apart; reports how many of them the saved history holds afterwards (all 60 is right)
#     and the program's peak memory.
#  2. While an owner that answers every request only after 0.38 s and a 100 MB xclip copy
#     take turns on the clipboard, presses the paste-from-history hot key ROUNDS times
#     (default 10) at different moments of their reading; reports the time from the key
#     press to the panel holding the keyboard focus, as the application in front sees it
#     (median, min, max; corvalo_hot_key_latency), the program's own measurement from the
#     key's arrival to the panel ready for keys, and its peak memory. Five rounds with
#     nothing being copied come first, for comparison.
#  3. Over a history of 100 and then of 50,000 items, another client copies a 1 MB, a
#     20 MB and a 50 MB text (xclip); reports, for each copy, the longest time the
#     program's main thread kept a request on its single-instance socket waiting while the
#     copy was read, recorded and saved (scripts/lib/main-thread-probe.py asks it every
#     2 ms), how many requests waited 50 ms or more, and the time from the copy to the
#     saved history holding it. The probe ends the script when the program stops
#     answering: every figure comes from round trips that reached its main thread.
#     With CORVALO_BENCH_PERF_DIR set, perf records the main thread during each copy there
#     (main-ITEMS-MB.data, for `perf report -i`). CORVALO_BENCH_LARGE_ITEMS and
#     CORVALO_BENCH_LARGE_MB choose other history sizes and copies (lists of numbers).
# Each figure is printed with the machine's load average beside it.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-10}
parts=${CORVALO_BENCH_PARTS:-123} # which parts run: any of 1, 2 and 3
build=${CORVALO_BUILD_DIR:-build}
# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count ROUNDS "$rounds"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-clipboard-load
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill corvalo_hot_key_latency corvalo_clipboard_peer
work=$bench_scratch

# A fresh user for each part.
new_home() { corvalo_user "$work/$1"; }

peak_memory_mb() { echo $(($(peak_rss_kib) / 1024)); }

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

now_ms() { # a wall clock in milliseconds with three decimals
  local t=$EPOCHREALTIME
  echo "${t/[.,]/}" | awk '{ printf "%.3f", $1 / 1000 }'
}

# --- 1. short copies over a 200 MB history ------------------------------------------
if [[ $parts == *1* ]]; then
new_home load
"$build/bin/corvalo_history_fill" 5000 40000
json=$XDG_DATA_HOME/org.corvalo.Corvalo/clipboard.json
echo "clipboard.json: $(($(stat -c %s "$json") / 1000000)) MB, 5000 records"
started=$(now_ms)
start_corvalo
echo "start with it: $(awk -v a="$started" -v b="$(now_ms)" 'BEGIN { printf "%.0f", b - a }') ms"

mkfifo "$work/copies"
"$build/bin/corvalo_clipboard_peer" series <"$work/copies" >"$work/series.out" &
pids+=($!)
watch_process $! "the copying client"
exec 7>"$work/copies"
wait_for 10 grep -q '^ready' "$work/series.out" || bench_fail "the copying client did not come up"
for copy in $(seq 60); do
  echo "text short copy $copy of the load run" >&7
  sleep 0.6
done
wait_for 10 grep -q '^served 60$' "$work/series.out" ||
  bench_fail "the program did not read all 60 copies: $(tail -n 1 "$work/series.out")"
sleep 1 # the last copy waits for the program's next look at the clipboard
unwatch_process "${pids[-1]}"
exec 7>&-
memory=$(peak_memory_mb)
stop_corvalo
recorded=$(grep -o 'short copy [0-9]* of the load run' "$json" | sort -u | wc -l)
missing=$(for copy in $(seq 60); do grep -q "short copy $copy of the load run" "$json" || echo -n " $copy"; done)
echo "short copies 0.6 s apart recorded: $recorded of 60${missing:+ (missing:$missing)}; peak memory ${memory} MB (load average $(load_average))"

fi

# --- 2. the hot key while slow and huge copies are read -------------------------------
if [[ $parts == *2* ]]; then
new_home latency
"$build/bin/corvalo_history_fill" 500
corvalo_settings
coproc LATENCY { "$build/bin/corvalo_hot_key_latency"; }
pids+=("$LATENCY_PID")
watch_process "$LATENCY_PID" "the hot-key latency client"
read -r -t 10 _ window <&"${LATENCY[0]}" || bench_fail "the hot-key latency client showed no window in 10 s"
start_corvalo
close_start_library
awk 'BEGIN { for (i = 0; length(s) < 1000; i++) s = s "line " i " of a copy of a hundred megabytes\n";
             for (n = 0; n < 100000000; n += length(s)) printf "%s", s }' >"$work/huge.txt"

own_lines() { grep -c '^CORVALO_HISTORY_KEY_READY' "$home/corvalo.err" || true; }
more_own_lines_than() { [ "$(own_lines)" -gt "$1" ]; }
press_hot_key() { # appends the time from the key press to the panel holding the focus to `external`
  local answer value own
  activate_window "$window"
  own=$(own_lines)
  echo press >&"${LATENCY[1]}"
  read -r -t 15 answer value <&"${LATENCY[0]}" || bench_fail "the hot-key latency client did not answer in 15 s"
  if [ "$answer" = ready ]; then
    external+=("$value")
  else
    echo "note: the panel did not take the focus in 10 s" >&2
  fi
  # Closed only once the program counts itself ready too, so that it writes its line.
  wait_for 10 more_own_lines_than "$own" || true
  echo escape >&"${LATENCY[1]}"
  read -r -t 15 answer <&"${LATENCY[0]}" || bench_fail "the hot-key latency client did not answer in 15 s"
}


# With nothing being copied.
start_lines=$(own_lines)
external=()
for round in $(seq 5); do
  press_hot_key
  sleep 0.3
done
quiet=("${external[@]}")
quiet_lines=$(own_lines)

owner=
external=()
for round in $(seq "$rounds"); do
  previous=$owner
  if [ $((round % 2)) -eq 1 ]; then
    "$build/bin/corvalo_clipboard_peer" slow 380 "slow copy $round" >"$work/slow.out" &
    owner=$!
    wait_for 10 grep -q '^ready' "$work/slow.out" || bench_fail "the slow clipboard owner did not come up"
  else
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$work/huge.txt" 2>/dev/null &
    owner=$!
  fi
  pids+=("$owner")
  [ -n "$previous" ] && kill "$previous" 2>/dev/null || true
  # A different moment of the reading and recording each round: 0 to 1.8 s in.
  sleep "$(awk -v r="$round" 'BEGIN { printf "%.1f", ((r - 1) * 0.2) % 2 }')"
  press_hot_key
  # The copy's reading and recording end before the next round (100 MB arrive in parts).
  sleep "$([ $((round % 2)) -eq 1 ] && echo 2.5 || echo 6)"
done
if [ -n "${CORVALO_BENCH_DEBUG:-}" ]; then
  grep -v "^org.corvalo.Corvalo.presence" "$home/corvalo.err" | tail -40 >&2
  ls -la "$XDG_DATA_HOME/org.corvalo.Corvalo" "$work" >&2
fi
memory=$(peak_memory_mb)
stop_corvalo

summary() { # summary NAME VALUE...: median, min and max; none ends the script
  local name=$1
  shift
  [ $# -gt 0 ] || bench_fail "$name: no round was measured"
  printf '%s\n' "$@" | sort -n | awk -v name="$name" '
    { v[NR] = $1 }
    END {
      median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-56s median %8.1f ms  min %8.1f  max %8.1f  (%d rounds)\n", name, median, v[1], v[NR], NR
    }'
}
mapfile -t own < <(sed -n 's/^CORVALO_HISTORY_KEY_READY_MS //p' "$home/corvalo.err")
summary "nothing copied: hot key to panel focused" "${quiet[@]}"
summary "nothing copied: the program's own line" "${own[@]:$start_lines:$((quiet_lines - start_lines))}"
summary "slow owner / 100 MB copy: hot key to panel focused" "${external[@]}"
summary "slow owner / 100 MB copy: the program's own line" "${own[@]:$quiet_lines}"
echo "peak memory with the slow owner and the 100 MB copy: ${memory} MB (load average $(load_average))"
fi

# --- 3. the main thread while large texts are copied ---------------------------------
if [[ $parts == *3* ]]; then
if [ -n "${CORVALO_BENCH_PERF_DIR:-}" ] && ! command -v perf >/dev/null; then
  bench_fail "CORVALO_BENCH_PERF_DIR is set but perf is missing (Debian: linux-perf)"
fi
# A text of about `megabytes` MB whose first line names it.
large_text() {
  awk -v mb="$2" -v name="$1" 'BEGIN {
    printf "%s\n", name
    for (i = 0; length(s) < 1000; i++) s = s "line " i " of a large copy, read while the program is timed\n"
    for (n = 0; n < mb * 1000000; n += length(s)) printf "%s", s }'
}
json_larger_than() { [ "$(stat -c %s "$json")" -gt "$1" ]; }
# The probe's failure, with its reason, ends the script: what it printed before is no
# measurement of the whole copy. A probe that ends meanwhile ends every wait at once.
require_probe() {
  if ! process_running "$probe"; then
    cat "$work/probe-$items.err" >&2
    bench_fail "the main-thread probe ended; no figure for $items items"
  fi
}
# Round trips the probe began after wall-clock millisecond $1 (those still waiting for
# the main thread are not printed yet).
probed_after() { awk -v t="$1" '$1 > t { found = 1; exit } END { exit !found }' "$work/probe-$items.out"; }
main_thread_quiet() {
  awk '{ t[NR] = $1; d[NR] = $2 }
    END {
      if (NR == 0 || t[NR] - t[1] < 2000) exit 1
      for (i = NR; i > 0 && t[i] >= t[NR] - 2000; i--) { n++; if (d[i] >= 50) exit 1 }
      exit n < 20
    }' "$work/probe-$items.out"
}
socket=org.corvalo.Corvalo.socket
for items in ${CORVALO_BENCH_LARGE_ITEMS:-100 50000}; do
  new_home "large-$items"
  "$build/bin/corvalo_history_fill" "$items"
  corvalo_settings
  json=$XDG_DATA_HOME/org.corvalo.Corvalo/clipboard.json
  start_corvalo
  python3 scripts/lib/main-thread-probe.py "$XDG_RUNTIME_DIR/$socket" \
    >"$work/probe-$items.out" 2>"$work/probe-$items.err" &
  probe=$!
  pids+=("$probe")
  watch_process "$probe" "the main-thread probe"
  wait_for 60 test -s "$work/probe-$items.out" || true
  require_probe
  # The history's own opening work is over once its reading holds the memory still and the
  # main thread has then answered every request within 50 ms for 2 s; reported apart from
  # the copies.
  wait_for_steady_rss
  wait_for 120 main_thread_quiet ||
    echo "note: the main thread was not quiet for 2 s within 120 s of the start" >&2
  require_probe
  awk -v loadavg="$(load_average)" -v label="opening $items items:" '
    { n++; if ($2 > max) max = $2 }
    END { printf "%-46s longest main-thread wait %7.1f ms until quiet, %d requests (load average %s)\n",
                 label, max, n, loadavg }' "$work/probe-$items.out"
  owner=
  for mb in ${CORVALO_BENCH_LARGE_MB:-1 20 50}; do
    name="large copy of $mb MB over $items items"
    large_text "$name" "$mb" >"$work/large.txt"
    if [ -n "${CORVALO_BENCH_PERF_DIR:-}" ]; then
      perf record -q --call-graph dwarf -t "$corvalo" -o "$CORVALO_BENCH_PERF_DIR/main-$items-$mb.data" \
        2>"$work/perf.err" &
      perf_pid=$!
      pids+=("$perf_pid")
      sleep 0.5
    fi
    saved_size=$(($(stat -c %s "$json") + mb * 900000))
    from=$(now_ms)
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$work/large.txt" 2>/dev/null &
    previous=$owner
    owner=$!
    pids+=("$owner")
    [ -n "$previous" ] && kill "$previous" 2>/dev/null || true
    # Saved once the file has grown by the copy (looked at by its size: reading it would
    # take the processor from the program).
    # A probe that ends meanwhile (the program stopped answering) ends the wait too.
    wait_for 120 json_larger_than "$saved_size" || true
    require_probe
    json_larger_than "$saved_size" || bench_fail "the $mb MB copy was not saved"
    saved=$(now_ms)
    sleep 1 # what follows the save
    to=$(now_ms)
    require_running
    # Every request begun up to `to` has come back, however long the main thread held it.
    if ! wait_for 120 probed_after "$to"; then
      require_probe
      bench_fail "the main thread has kept a request waiting for over 120 s; no figure for the $mb MB copy"
    fi
    require_probe
    if [ -n "${CORVALO_BENCH_PERF_DIR:-}" ]; then
      # perf writes its file on SIGINT; it may have ended on an error, said below.
      end_process "$perf_pid" 60 INT
      [ -s "$CORVALO_BENCH_PERF_DIR/main-$items-$mb.data" ] ||
        bench_fail "perf recorded nothing: $(cat "$work/perf.err")"
    fi
    awk -v from="$from" -v to="$to" -v saved="$saved" -v loadavg="$(load_average)" \
      -v label="$mb MB copy, $items items in the history:" '
      $1 >= from && $1 <= to { n++; if ($2 > max) max = $2; if ($2 >= 50) slow++ }
      END {
        if (n < 10) {
          printf "bench-clipboard-load: only %d round trips reached the program during the copy\n", n > "/dev/stderr"
          exit 1
        }
        printf "%-46s longest main-thread wait %7.1f ms, %d of %d requests waited 50 ms or more; on disk after %.2f s (load average %s)\n",
               label, max, slow, n, (saved - from) / 1000, loadavg
      }' "$work/probe-$items.out"
  done
  unwatch_process "$probe"
  kill "$probe" "$owner" 2>/dev/null || true
  stop_corvalo
  for mb in ${CORVALO_BENCH_LARGE_MB:-1 20 50}; do
    grep -qF "large copy of $mb MB over $items items" "$json" ||
      bench_fail "the saved history lacks the $mb MB copy"
  done
done
fi
