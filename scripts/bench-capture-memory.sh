#!/usr/bin/env bash
# bench-capture-memory.sh [CAPTURES]: the real program's memory around area captures, on
# a headless desktop with a window manager. Reports the idle RSS, then CAPTURES OCR
# captures (default 20) of a window with three lines of text, the RSS after each and 30 s
# after the last, then as many area screenshots and the RSS 30 s after them; with the
# allocator's in-use and held figures at each of those points.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

captures=${1:-20}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count CAPTURES "$captures"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-capture-memory
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo

report() { # report LABEL
  local heap
  heap=$(heap_figures)
  printf '%-34s RSS %7s MiB   heap in use %7s MiB, held %7s MiB\n' "$1" "$(mib "$(rss_kib)")" \
    "$(mib "${heap% *}")" "$(mib "${heap#* }")"
}

clipboard_has() { clipboard_text | grep -q "$1"; }

corvalo_user "$bench_scratch/user"
corvalo_settings
show_text_window 40 60
start_corvalo
sleep 20
report "idle"
idle=$(rss_kib)

for capture in $(seq "$captures"); do
  printf 'other\n' | xclip -selection clipboard
  capture_area ctrl+shift+o 44 64 520 150
  if ! wait_for 30 clipboard_has 'Quarterly'; then
    echo "note: OCR capture $capture copied no text; the program's last lines:" >&2
    tail -n 5 "$home/corvalo.err" >&2
  fi
  echo "OCR capture $capture: RSS $(mib "$(rss_kib)") MiB"
done
sleep 30
report "30 s after $captures OCR captures"
after_ocr=$(rss_kib)

for capture in $(seq "$captures"); do
  capture_area ctrl+shift+s 100 100 $((700 + capture * 10)) $((500 + capture * 5))
  sleep 0.5
done
echo "screenshots: RSS $(mib "$(rss_kib)") MiB right after $captures"
sleep 30
report "30 s after $captures screenshots"
after_screenshots=$(rss_kib)

echo "RSS growth over idle: after OCR $(mib $((after_ocr - idle))) MiB, after screenshots $(mib $((after_screenshots - idle))) MiB (target: within 20 MiB)"
echo "peak RSS $(mib "$(peak_rss_kib)") MiB"
stop_corvalo
