#!/usr/bin/env bash
# bench-thin-image-memory.sh: the real program's peak memory over images of extreme shape.
# On a headless desktop with a window manager, a user copies a 300000 × 1 and a 1 × 300000
# grey PNG (a few hundred bytes each) with xclip, opens the library on them, and starts
# the program again with both in the history and opens the library once more. Reports
# the resident memory (VmRSS) and its peak (VmHWM) at each step; the peaks must stay
# under 200 MiB. A screenshot of each library is left in SHOT_DIR when it is set (with
# ImageMagick's import).
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CORVALO_BUILD_DIR:-build}

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-thin-image-memory
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo

report() { # report LABEL
  printf '%-40s RSS %7s MiB   peak %7s MiB\n' "$1" "$(mib "$(rss_kib)")" "$(mib "$(peak_rss_kib)")"
}

# grey_png WIDTH HEIGHT FILE: a whole, valid 8-bit grey PNG of one shade.
grey_png() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys, zlib
width, height, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"\x80" * width for _ in range(height))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open(path, "wb").write(png)
PY
}

stored_images() { find "$(corvalo_data)/Clipboard" -name '*.png' 2>/dev/null | wc -l; }
stored_more_than() { [ "$(stored_images)" -gt "$1" ]; }

copy_image() { # copy_image FILE
  local before
  before=$(stored_images)
  xclip -quiet -selection clipboard -t image/png -i "$1" 2>/dev/null &
  pids+=($!)
  wait_for 30 stored_more_than "$before"
  # Recognition and barcode reading of the new image run after it is recorded.
  sleep 3
  wait_for_steady_rss
}

show_library() { # show_library NAME
  show_history_panel
  sleep 3
  xdotool key Down
  sleep 2
  if [ -n "${SHOT_DIR:-}" ] && command -v import >/dev/null; then
    import -window root "$SHOT_DIR/$1.png"
  fi
}

corvalo_user "$bench_scratch/user"
corvalo_settings
grey_png 300000 1 "$bench_scratch/wide.png"
grey_png 1 300000 "$bench_scratch/tall.png"
echo "files: $(stat -c %s "$bench_scratch/wide.png") and $(stat -c %s "$bench_scratch/tall.png") bytes"

start_corvalo
sleep 2
wait_for_steady_rss
report "idle"
copy_image "$bench_scratch/wide.png"
report "after copying 300000 x 1"
copy_image "$bench_scratch/tall.png"
report "after copying 1 x 300000"
copy_peak=$(peak_rss_kib)
show_library first-library
report "library shown"
library_peak=$(peak_rss_kib)
xdotool key Escape
sleep 1
stop_corvalo

start_corvalo
sleep 5
wait_for_steady_rss
report "after a restart"
restart_peak=$(peak_rss_kib)
show_library library-after-restart
report "after a restart, library shown"
restart_library_peak=$(peak_rss_kib)
xdotool key Escape
sleep 1
stop_corvalo

for kept in wide tall; do
  if ! find "$(corvalo_data)/Clipboard" -name '*.png' -exec cmp -s "$bench_scratch/$kept.png" {} \; -print |
    grep -q .; then
    echo "note: the history does not hold the $kept PNG byte for byte" >&2
  fi
done
awk -v c="$copy_peak" -v l="$library_peak" -v r="$restart_peak" -v rl="$restart_library_peak" 'BEGIN {
  printf "peak RSS: copies %.1f MiB, library %.1f MiB, restart %.1f MiB, library after restart %.1f MiB (target: each under 200)\n",
         c / 1024, l / 1024, r / 1024, rl / 1024
}'
