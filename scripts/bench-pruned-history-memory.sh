#!/usr/bin/env bash
# bench-pruned-history-memory.sh [COUNT] [TEXT_BYTES]: what the program keeps of the
# records a lower history limit removes, on a headless desktop with a window manager.
# The real program over COUNT text copies (default 2000) of about TEXT_BYTES bytes each
# (default 51200) shows and closes the library; the user then lowers the clipboard's
# "Maximum items" to 50 in the settings window, as they would with the keyboard, and
# closes it. 10 s later its resident memory (VmRSS) is read. Then the program starts
# afresh over the 50 records left, shows and closes the library the same way, and its
# VmRSS is read 10 s later. The first must be within 10 MiB of the second.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-2000}
text_bytes=${2:-51200}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count COUNT "$count" 51
require_count TEXT_BYTES "$text_bytes"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-pruned-history-memory
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill

# heap "IN_USE HELD" "PRIVATE FILES"
heap() {
  printf 'heap in use %6s MiB, held %6s MiB; private %6s MiB, mapped files %6s MiB' "$(mib "${1% *}")" \
    "$(mib "${1#* }")" "$(mib "${2% *}")" "$(mib "${2#* }")"
}
kept_limit=50

show_and_close_library() {
  show_history_panel
  sleep 3
  xdotool key Escape
  sleep 1
}

clipboard_limit() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("clipboardLimit", ""))' \
    "$(corvalo_data)/settings.json"
}
limit_is() { [ "$(clipboard_limit)" = "$1" ]; }
stored_records() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(len(d if isinstance(d, list) else d.get("entries", d.get("items", []))))' \
    "$(corvalo_data)/clipboard.json"
}

corvalo_user "$bench_scratch/user"
"$build/bin/corvalo_history_fill" "$count" "$text_bytes"
corvalo_settings
start_corvalo
sleep 2
wait_for_steady_rss
show_and_close_library
wait_for_steady_rss
full=$(rss_kib)

# The settings window from the library (","), its History tab (Ctrl+2), the first control
# of the tab after the source switch: the clipboard's "Maximum items" stepper, which the
# Down key lowers a step at a time. Closing the window applies the limits.
show_history_panel
sleep 2
xdotool key ctrl+comma
sleep 2
xdotool key ctrl+2
sleep 1
xdotool key Tab Tab
sleep 0.5
for _ in $(seq "$(((count - kept_limit) / 50 + 1))"); do
  xdotool key Down
  sleep 0.05
done
wait_for 10 limit_is "$kept_limit"
xdotool key ctrl+w
sleep 10
pruned=$(rss_kib)
pruned_heap=$(heap_figures)
pruned_parts="$(rss_part_kib RssAnon) $(rss_part_kib RssFile)"
stop_corvalo
records=$(stored_records)
mv "$home/corvalo.err" "$home/corvalo-pruned.err"

start_corvalo
sleep 2
wait_for_steady_rss
show_and_close_library
sleep 10
fresh=$(rss_kib)
fresh_heap=$(heap_figures)
fresh_parts="$(rss_part_kib RssAnon) $(rss_part_kib RssFile)"
stop_corvalo

printf 'RSS over %d records of %d bytes, library shown and closed %7s MiB\n' "$count" "$text_bytes" "$(mib "$full")"
printf 'RSS 10 s after lowering the limit to %d (%s records kept) %7s MiB   %s\n' "$kept_limit" "$records" \
  "$(mib "$pruned")" "$(heap "$pruned_heap" "$pruned_parts")"
printf 'RSS of a fresh start over those records, library shown     %7s MiB   %s\n' "$(mib "$fresh")" \
  "$(heap "$fresh_heap" "$fresh_parts")"
awk -v p="$pruned" -v f="$fresh" 'BEGIN {
  printf "pruned beyond a fresh start: %.1f MiB (target: under 10)\n", (p - f) / 1024
}'
