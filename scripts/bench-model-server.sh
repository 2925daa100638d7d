#!/usr/bin/env bash
# bench-model-server.sh: the real program against a model server that misbehaves, on a
# headless desktop with a window manager. For each case a text is copied, the history
# panel opened and Summarize run on the text (Ctrl+S):
#   flood        valid 64-character events as fast as the program takes them, until the
#                answer passes its size limit: the peak RSS (target: under 400 MB);
#   fail500      a whole event stream under status 500: nothing reaches the clipboard or
#                the history (the panel says "The model server failed (500).");
#   drip-models  the model list one byte a second, SIGTERM while Summarize waits on it:
#                the seconds until the program has ended (target: a few).
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-model-server
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo

chat_answers() { [ -f "$bench_scratch/$1.log" ] && wc -l <"$bench_scratch/$1.log" || echo 0; }
has_chat_answers() { [ "$(chat_answers "$1")" -ge "$2" ]; }

# Starts the stub server in MODE and the program on it, copies a text and runs Summarize.
start_case() {
  local mode=$1
  corvalo_user "$bench_scratch/$mode"
  corvalo_settings
  python3 scripts/lib/model-server-stub.py "$mode" "$bench_scratch/$mode.port" "$bench_scratch/$mode.log" &
  pids+=($!)
  stub=$!
  wait_for 10 test -s "$bench_scratch/$mode.port"
  CORVALO_MODEL_URL="http://127.0.0.1:$(cat "$bench_scratch/$mode.port")/v1" CORVALO_MODEL=test-model start_corvalo
  sleep 1
  printf 'A text to summarize, long enough to be worth a summary.' | xclip -selection clipboard
  sleep 1.5
  xdotool key ctrl+shift+v
  sleep 1
  xdotool key ctrl+s
}

end_case() {
  stop_corvalo
  kill "$stub" 2>/dev/null || true
}

# The copied text's semantic tagging asks the server first; Summarize is the second answer.
start_case flood
wait_for 300 has_chat_answers flood 2
sleep 1
flood_peak=$(peak_rss_kib)
flood_bytes=$(awk -F= 'END { print $2 }' "$bench_scratch/flood.log")
end_case

start_case fail500
wait_for 30 has_chat_answers fail500 2
sleep 1
clipboard=$(xclip -o -selection clipboard 2>/dev/null || true)
stored=$(grep -c 'FROM-500' "$(corvalo_data)/clipboard.json" || true)
end_case

start_case drip-models
sleep 3
started=$(date +%s%N)
kill -TERM "$corvalo"
for _ in $(seq 1 600); do
  kill -0 "$corvalo" 2>/dev/null || break
  sleep 0.05
done
ended=$(date +%s%N)
still_running=no
if kill -0 "$corvalo" 2>/dev/null; then
  still_running=yes
fi
wait "$corvalo" || true
kill "$stub" 2>/dev/null || true

echo "flood: peak RSS $((flood_peak / 1024)) MiB; the server wrote $((flood_bytes / 1048576)) MiB of events to Summarize"
echo "fail500: clipboard \"$clipboard\"; history records naming FROM-500: $stored"
echo "drip-models: ended $(((ended - started) / 1000000)) ms after SIGTERM; still running after 30 s: $still_running"
