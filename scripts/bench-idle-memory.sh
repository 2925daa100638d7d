#!/usr/bin/env bash
# bench-idle-memory.sh [COUNT [LENGTHS]]: the real program's resident memory at rest over a
# history of COUNT text copies (default 50000; LENGTHS as corvalo_history_fill takes them,
# e.g. 50-500), on a headless desktop with a window manager: once
# the history is open, and again once the library panel was shown and searched (every
# search text prepared) and closed. The same over a history of one copy gives the memory
# each further item costs. With the allocator's in-use and held figures.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-50000}
lengths=${2:-}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count COUNT "$count" 2

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-idle-memory
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill


# measure ITEMS: sets `open` and `prepared` (KiB) for a history of ITEMS copies.
measure() {
  corvalo_user "$bench_scratch/user-$1"
  "$build/bin/corvalo_history_fill" "$1" $lengths
  corvalo_settings
  start_corvalo
  sleep 2
  wait_for_steady_rss
  open=$(rss_kib)
  local heap
  heap=$(heap_figures)
  printf '%6d items, history open:       RSS %6s MiB   heap in use %6s MiB, held %6s MiB\n' "$1" \
    "$(mib "$open")" "$(mib "${heap% *}")" "$(mib "${heap#* }")"
  show_history_panel
  sleep 2
  xdotool type --delay 60 "quarterly"
  sleep 3
  xdotool key Escape
  sleep 2
  wait_for_steady_rss
  prepared=$(rss_kib)
  heap=$(heap_figures)
  printf '%6d items, library prepared:   RSS %6s MiB   heap in use %6s MiB, held %6s MiB\n' "$1" \
    "$(mib "$prepared")" "$(mib "${heap% *}")" "$(mib "${heap#* }")"
  stop_corvalo
}

measure 1
base_open=$open base_prepared=$prepared
measure "$count"
awk -v n="$count" -v o="$open" -v p="$prepared" -v bo="$base_open" -v bp="$base_prepared" 'BEGIN {
  printf "per further item: %.0f bytes with the history open, %.0f bytes with the library prepared (target: under 1024)\n",
         (o - bo) * 1024 / (n - 1), (p - bp) * 1024 / (n - 1)
  printf "RSS idle with the library prepared at %d items: %.1f MiB (target: under 100)\n", n, p / 1024
}'
