#!/usr/bin/env bash
# bench-model-server.sh: the real program against a model server that misbehaves, on a
# headless desktop with a window manager. For each case a text is copied, the history
# panel opened and Summarize run on the text (Ctrl+S):
#   flood        valid 64-character events as fast as the program takes them, until the
#                answer passes its size limit: the peak RSS (target: under 400 MB);
#   fail500      a whole event stream under status 500: nothing reaches the clipboard or
#                the history (the panel says "The model server failed (500).");
#   drip-models  the model list one byte a second, SIGTERM while the program waits on it;
#   drip-chat    the answer one byte a second, SIGTERM while Summarize reads it;
#   endless-header, endless-chunk-size
#                an answer whose header line, or whose first chunk-size line, never ends,
#                sent as fast as the program takes it for $ENDLESS_SECONDS (default 20),
#                then SIGTERM: the peak RSS, the CPU seconds the program used meanwhile,
#                and whether the server was still being read once the program had ended.
# For every case that ends in SIGTERM: the milliseconds until the program has ended
# (target: under 5000). Every case first requires the program's requests at the server
# (it logs each one); a program that does not end within 30 s of SIGTERM
# ($CORVALO_BENCH_QUIT_SECONDS), or ends with a status other than 0, ends the script.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}
endless_seconds=${ENDLESS_SECONDS:-20}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count ENDLESS_SECONDS "$endless_seconds"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-model-server
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo
corvalo_quit_seconds=${CORVALO_BENCH_QUIT_SECONDS:-30}

chat_lines() { # chat_lines MODE PATTERN: how many lines of the stub's log hold PATTERN
  local count
  count=$(grep -c "$2" "$bench_scratch/$1.log" 2>/dev/null) || true
  echo "${count:-0}"
}
has_chat_answers() { [ "$(chat_lines "$1" bytes=)" -ge "$2" ]; }
has_chat_starts() { [ "$(chat_lines "$1" started)" -ge "$2" ]; }
has_requests() { [ "$(chat_lines "$1" "^request ${2:-}")" -ge 1 ]; } # has_requests MODE [METHOD PATH PATTERN]
# require_log MODE SECONDS WHAT COMMAND...: ends the script unless COMMAND holds within
# SECONDS: the program has not reached what the case measures.
require_log() {
  local mode=$1 seconds=$2 what=$3
  shift 3
  wait_for "$seconds" "$@" ||
    bench_fail "$mode: $what (the server's log: $(tr '\n' ';' 2>/dev/null <"$bench_scratch/$mode.log"))"
}

# Starts the stub server in MODE and the program on it, copies a text and runs Summarize.
start_case() {
  local mode=$1
  corvalo_user "$bench_scratch/$mode"
  corvalo_settings
  python3 scripts/lib/model-server-stub.py "$mode" "$bench_scratch/$mode.port" "$bench_scratch/$mode.log" &
  stub=$!
  pids+=("$stub")
  watch_process "$stub" "the model server"
  wait_for 10 test -s "$bench_scratch/$mode.port" || bench_fail "$mode: the model server did not come up"
  CORVALO_MODEL_URL="http://127.0.0.1:$(cat "$bench_scratch/$mode.port")/v1" CORVALO_MODEL=test-model start_corvalo
  sleep 1
  printf 'A text to summarize, long enough to be worth a summary.' | xclip -selection clipboard
  sleep 1.5
  show_history_panel
  sleep 1
  xdotool key ctrl+s
  require_log "$mode" 20 "the program sent the model server no request" has_requests "$mode"
}

end_case() {
  stop_corvalo
  unwatch_process "$stub"
  kill "$stub" 2>/dev/null || true
}

cpu_seconds() { awk '{ printf "%.1f", ($14 + $15) / 100 }' "/proc/$corvalo/stat"; }

# The copied text's semantic tagging asks the server first; Summarize is the second answer.
start_case flood
require_log flood 300 "Summarize's answer did not pass its size limit" has_chat_answers flood 2
sleep 1
flood_peak=$(peak_rss_kib)
flood_bytes=$(awk -F= '/bytes=/ { last = $2 } END { print last }' "$bench_scratch/flood.log")
end_case
flood_quit=$quit_ms

start_case fail500
require_log fail500 30 "Summarize did not read the failed answer" has_chat_answers fail500 2
sleep 1
clipboard=$(clipboard_text)
stored=$(grep -c 'FROM-500' "$(corvalo_data)/clipboard.json" || true)
end_case

start_case drip-models
require_log drip-models 30 "the program did not ask for the model list" has_requests drip-models 'GET .*/models'
sleep 3
end_case
drip_models="ended $quit_ms ms after SIGTERM"

start_case drip-chat
require_log drip-chat 30 "Summarize did not begin reading its answer" has_chat_starts drip-chat 2
sleep 3
end_case
drip_chat="ended $quit_ms ms after SIGTERM"

endless_results=()
for mode in endless-header endless-chunk-size; do
  start_case "$mode"
  require_log "$mode" 30 "Summarize did not begin reading its answer" has_chat_starts "$mode" 2
  cpu_before=$(cpu_seconds)
  sleep "$endless_seconds"
  peak=$(peak_rss_kib)
  cpu_after=$(cpu_seconds)
  stop_corvalo
  # The stub logs an answer once its client has gone; an answer still being read after the
  # program ended would be a reader left behind.
  sleep 1
  unread=$(($(chat_lines "$mode" started) - $(chat_lines "$mode" bytes=)))
  endless_results+=("$mode: peak RSS $((peak / 1024)) MiB, $(awk -v a="$cpu_before" -v b="$cpu_after" \
    'BEGIN { printf "%.1f", b - a }') CPU seconds in ${endless_seconds} s; ended $quit_ms ms after SIGTERM; \
answers still being sent: $unread")
  unwatch_process "$stub"
  kill "$stub" 2>/dev/null || true
done

echo "flood: peak RSS $((flood_peak / 1024)) MiB; the server wrote $((flood_bytes / 1048576)) MiB of events to Summarize; ended $flood_quit ms after SIGTERM"
echo "fail500: clipboard \"$clipboard\"; history records naming FROM-500: $stored"
echo "drip-models: $drip_models"
echo "drip-chat: $drip_chat"
printf '%s\n' "${endless_results[@]}"
