#!/usr/bin/env bash
# bench-hidden-library-memory.sh: what the put-away library panel keeps of a large copy.
# On a headless desktop with a window manager, the real program over a short history:
# its resident memory (VmRSS) before a 30 MB text copy, after it, with the library shown
# on it, and 10 s after the panel was closed and a newer small text copied. The panel
# must then keep nothing of the large copy: the memory is back within 20 MiB of what it
# was before plus the record the history keeps (its text, a byte per character).
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-hidden-library-memory
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill

rss_above() { [ "$(rss_kib)" -gt "$1" ]; }

corvalo_user "$bench_scratch/user"
"$build/bin/corvalo_history_fill" 50
corvalo_settings
start_corvalo
sleep 2
wait_for_steady_rss
before=$(rss_kib)

awk 'BEGIN { s = ""; for (i = 0; length(s) < 1000; i++) s = s "large copy line " i " of thirty megabytes\n";
             for (n = 0; n < 30000000; n += length(s)) printf "%s", s }' >"$bench_scratch/large.txt"
large_kib=$(($(stat -c %s "$bench_scratch/large.txt") / 1024))
xclip -quiet -selection clipboard -t UTF8_STRING -i "$bench_scratch/large.txt" 2>/dev/null &
pids+=($!)
# Read, recorded and kept: the text alone is 30 MB.
wait_for 120 rss_above $((before + large_kib)) || bench_fail "the program did not take in the 30 MB copy"
wait_for_steady_rss
copied=$(rss_kib)

show_history_panel
sleep 3
shown=$(rss_kib)
xdotool key Escape
sleep 1

printf 'small newer copy' | xclip -quiet -selection clipboard -t UTF8_STRING -i 2>/dev/null &
pids+=($!)
sleep 10
after=$(rss_kib)
stop_corvalo

printf 'RSS before the 30 MB copy        %7s MiB\n' "$(mib "$before")"
printf 'RSS after it                     %7s MiB\n' "$(mib "$copied")"
printf 'RSS with the library shown on it %7s MiB\n' "$(mib "$shown")"
printf 'RSS 10 s after closing and a newer small copy: %s MiB\n' "$(mib "$after")"
awk -v a="$after" -v b="$before" -v r="$large_kib" 'BEGIN {
  printf "beyond before and the kept record (%.1f MiB): %.1f MiB (target: under 20)\n", r / 1024, (a - b - r) / 1024
}'
