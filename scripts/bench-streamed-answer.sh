#!/usr/bin/env bash
# bench-streamed-answer.sh [RUNS]: the real program, on a headless desktop with a window
# manager, runs Summarize on a copied text against a loopback model server that streams
# 2 MiB of words without a line break in 4 KiB events as fast as the program takes them
# (scripts/lib/model-server-stub.py long-answer). The program shows the answer as it
# grows, copies it when it ends and records it. scripts/lib/main-thread-probe.py times the
# main thread meanwhile. Per run, and as the median of RUNS (default 10): the longest wait
# of the main thread from the Summarize key until the recorded answer is saved (target:
# under 50 ms).
# Uses the build in $CORVALO_BUILD_DIR (default: build); with $CORVALO_BENCH_PERF_DIR set,
# records the main thread of each run with perf there.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}
runs=${1:-10}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count RUNS "$runs"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-streamed-answer
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo

now_ms() { date +%s%3N; }
streamed_count() {
  local count
  count=$(grep -c 'streamed' "$bench_scratch/stub.log" 2>/dev/null || true)
  echo "${count:-0}"
}
streamed_more_than() { [ "$(streamed_count)" -gt "$1" ]; }
history_bytes() { stat -c %s "$(corvalo_data)/clipboard.json" 2>/dev/null || echo 0; }
history_grew_past() { [ "$(history_bytes)" -ge "$1" ]; }
probe_began_after() { awk -v at="$1" '$1 > at { found = 1 } END { exit !found }' "$bench_scratch/probe.out"; }
require_probe() {
  process_running "$probe" || bench_fail "the main-thread probe ended: $(cat "$bench_scratch/probe.err")"
}

corvalo_user "$bench_scratch/user"
corvalo_settings
python3 scripts/lib/model-server-stub.py long-answer "$bench_scratch/stub.port" "$bench_scratch/stub.log" &
pids+=($!)
watch_process "$!" "the model server"
wait_for 10 test -s "$bench_scratch/stub.port" || bench_fail "the model server stub did not start"
CORVALO_MODEL_URL="http://127.0.0.1:$(cat "$bench_scratch/stub.port")/v1" CORVALO_MODEL=test-model start_corvalo
python3 scripts/lib/main-thread-probe.py "$XDG_RUNTIME_DIR/org.corvalo.Corvalo.socket" \
  >"$bench_scratch/probe.out" 2>"$bench_scratch/probe.err" &
probe=$!
pids+=("$probe")
watch_process "$probe" "the main-thread probe"
wait_for 30 test -s "$bench_scratch/probe.out" || true
require_probe

longest=()
for run in $(seq "$runs"); do
  printf 'Run %d: a text to summarize, long enough to be worth a summary.' "$run" | xclip -selection clipboard
  sleep 1.5
  show_history_panel
  sleep 1
  streamed=$(streamed_count)
  # The answer's record adds its 2 MiB to the history file once it is saved.
  saved_at=$(($(history_bytes) + 2000000))
  if [ -n "${CORVALO_BENCH_PERF_DIR:-}" ]; then
    perf record -q --call-graph dwarf -t "$corvalo" -o "$CORVALO_BENCH_PERF_DIR/streamed-$run.data" \
      2>"$bench_scratch/perf.err" &
    perf_pid=$!
    pids+=("$perf_pid")
    sleep 0.5
  fi
  from=$(now_ms)
  xdotool key ctrl+s
  wait_for 60 streamed_more_than "$streamed" ||
    bench_fail "run $run: the program did not ask the model server for the answer in 60 s"
  until history_grew_past "$saved_at"; do
    require_running
    [ $(($(now_ms) - from)) -lt 120000 ] || bench_fail "run $run: the answer was not recorded and saved in 120 s"
    sleep 0.1
  done
  to=$(now_ms)
  if [ -n "${CORVALO_BENCH_PERF_DIR:-}" ]; then
    # perf writes its file on SIGINT.
    end_process "$perf_pid" 60 INT
  fi
  require_probe
  require_running
  # Every round trip begun in the window is in the probe's file once one began after it:
  # on a loaded machine the probe itself may lag, and make few round trips in a short window.
  wait_for 30 probe_began_after "$to" || bench_fail "run $run: the probe timed nothing after the answer was saved"
  block=$(awk -v from="$from" -v to="$to" '$1 >= from && $1 <= to { n++; if ($2 > max) max = $2 }
    END { if (n == 0) exit 1; printf "%.1f", max }' "$bench_scratch/probe.out") ||
    bench_fail "run $run: the probe timed no round trip while the answer came"
  echo "run $run: longest main-thread wait $block ms over $((to - from)) ms"
  longest+=("$block")
  xdotool key Escape
  sleep 1
done
printf '%s\n' "${longest[@]}" | sort -n | awk '{ v[NR] = $1 }
  END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "streamed 2 MiB answer: median longest main-thread wait %.1f ms, worst %.1f ms, %d runs\n", m, v[NR], NR }'
stop_corvalo
