#!/usr/bin/env bash
# bench-open-history.sh [COUNT] [TEXT_BYTES]: the real program's peak memory while it
# opens a large clipboard.json, on a headless desktop with a window manager. The history
# holds COUNT text copies (default 5000) of about TEXT_BYTES bytes each (default 40000,
# about 200 MB together). Reports the file's size, the peak RSS, the RSS once the
# history is open and idle, and the peak against the file's size.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-5000}
text_bytes=${2:-40000}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count COUNT "$count"
require_count TEXT_BYTES "$text_bytes"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-open-history
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill

corvalo_user "$bench_scratch/user"
"$build/bin/corvalo_history_fill" "$count" "$text_bytes"
corvalo_settings
file_kib=$(($(stat -c %s "$(corvalo_data)/clipboard.json") / 1024))

start_corvalo
# Open once the resident size holds still.
wait_for_steady_rss
peak=$(peak_rss_kib)
open=$(rss_kib)
heap=$(heap_figures)
stop_corvalo
awk -v file="$file_kib" -v peak="$peak" -v open="$open" -v count="$count" -v heap="$heap" 'BEGIN {
  split(heap, h, " ")
  printf "clipboard.json %.0f MiB (%d records); peak RSS %.0f MiB = %.2f x the file; RSS once open %.0f MiB",
         file / 1024, count, peak / 1024, peak / file, open / 1024
  if (h[1] != "-") printf " (heap in use %.0f MiB, held %.0f MiB)", h[1] / 1024, h[2] / 1024
  printf "\n"
}'
