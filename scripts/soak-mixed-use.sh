#!/usr/bin/env bash
# soak-mixed-use.sh [MINUTES]: the real program under mixed use for MINUTES (default 60)
# on a headless desktop with a window manager, at the history and screenshot limits from
# the start: a history of 500 texts as long as the mix's (every tenth one 10-100 KB), and
# a screenshot limit of 20 that the captures reach within the warm-up. Every 2 s a text
# copy (every tenth one 10-100 KB long), every 30 s an image copy and an area screenshot,
# every 90 s an OCR capture, every 20 s a search in the library panel. Every 30 s a sample
# of the RSS, the allocator's in-use and held figures, the open descriptors, the threads
# and the RSS of private memory and of mapped files goes to the table printed at the end,
# with the RSS growth per hour after the warm-up (the first ten minutes; the first half
# of runs shorter than twenty minutes) and the other figures at the warm-up's end and at
# the end.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-60}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count MINUTES "$minutes"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=soak-mixed-use
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo corvalo_history_fill

history_limit=500
corvalo_user "$bench_scratch/user"
"$build/bin/corvalo_history_fill" "$history_limit" mixed
corvalo_settings screenshotLimit=20
show_text_window 40 60

# Images to copy: four pictures of different sizes.
python3 - "$bench_scratch" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
for width, height in ((320, 240), (800, 600), (1280, 720), (1920, 1080)):
    rows = b"".join(b"\0" + bytes((x * 7 + y * 3) % 256 for x in range(width * 3)) for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
    open(f"{sys.argv[1]}/picture-{width}x{height}.png", "wb").write(png)
PY
pictures=("$bench_scratch"/picture-*.png)

start_corvalo
samples=$bench_scratch/samples
echo "seconds rss_kib heap_in_use_kib heap_held_kib fds threads copies anon_kib file_kib" >"$samples"
sample() {
  local heap
  heap=$(heap_figures)
  echo "$1 $(rss_kib) $heap $(fd_count) $(thread_count) $copies $(rss_part_kib RssAnon) $(rss_part_kib RssFile)" >>"$samples"
}

long_text() { # about $1 bytes of text naming the copy
  awk -v n="$1" -v id="$2" 'BEGIN { s = ""; while (length(s) < n) s = s "copy " id " line " length(s) " of a long text\n"; printf "%s", s }'
}

copies=0 images=0 screenshots=0 ocr=0 searches=0
search_words=(invoice copy line Order Meeting git https)
started=$SECONDS
end=$((started + minutes * 60))
next_sample=$started
while [ $SECONDS -lt $end ]; do
  tick=$((SECONDS - started))
  if [ $SECONDS -ge $next_sample ]; then
    sample "$tick"
    next_sample=$((next_sample + 30))
  fi
  copies=$((copies + 1))
  if [ $((copies % 10)) -eq 0 ]; then
    long_text $((10000 + RANDOM % 90000)) "$copies" | xclip -selection clipboard
  else
    echo "text copy $copies at $tick s: $RANDOM $RANDOM" | xclip -selection clipboard
  fi
  if [ $((tick / 30)) -ge $images ] && [ "$tick" -gt 0 ]; then
    images=$((images + 1))
    xclip -selection clipboard -t image/png -i "${pictures[$((images % ${#pictures[@]}))]}"
  fi
  if [ $((tick / 30)) -ge $screenshots ] && [ "$tick" -gt 0 ]; then
    screenshots=$((screenshots + 1))
    capture_area ctrl+shift+s 100 100 $((500 + (screenshots % 7) * 100)) $((350 + (screenshots % 5) * 80)) ||
      echo "note: screenshot $screenshots was not taken" >&2
  fi
  if [ $((tick / 90)) -ge $ocr ] && [ "$tick" -gt 0 ]; then
    ocr=$((ocr + 1))
    capture_area ctrl+shift+o 44 64 520 150 || echo "note: OCR capture $ocr was not taken" >&2
    sleep 2
  fi
  if [ $((tick / 20)) -ge $searches ] && [ "$tick" -gt 0 ]; then
    searches=$((searches + 1))
    show_history_panel
    sleep 0.8
    xdotool type --delay 40 "${search_words[$((searches % ${#search_words[@]}))]}"
    sleep 0.8
    xdotool key Escape
  fi
  sleep 2
done
sample $((SECONDS - started))
stop_corvalo

warmup=600
[ "$minutes" -lt 20 ] && warmup=$((minutes * 30))
echo "mixed use for $minutes min: $copies text copies, $images images, $screenshots screenshots, $ocr OCR captures, $searches searches"
awk '{ printf "%8s %10s %10s %10s %6s %8s %7s %9s %9s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9 }' "$samples"
trend() { # trend LABEL AWK-CONDITION: the RSS trend and the other figures over the samples that meet it
  awk -v label="$1" "NR > 1 && ($2)"' {
      n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2
      if (n == 1) { first = $0 } last = $0
    }
    END {
      if (n < 2) { printf "%s: too few samples for a trend\n", label; exit }
      slope = (n * sxy - sx * sy) / (n * sxx - sx * sx) # KiB per second
      split(first, a, " "); split(last, b, " ")
      printf "%s (from %d s): RSS %.1f -> %.1f MiB, trend %.1f MiB per hour (target: under 5)\n",
             label, a[1], a[2] / 1024, b[2] / 1024, slope * 3600 / 1024
      printf "  heap in use %.1f -> %.1f MiB, held %.1f -> %.1f MiB; descriptors %d -> %d; threads %d -> %d\n",
             a[3] / 1024, b[3] / 1024, a[4] / 1024, b[4] / 1024, a[5], b[5], a[6], b[6]
      printf "  RSS of private memory %.1f -> %.1f MiB, of mapped files %.1f -> %.1f MiB\n",
             a[8] / 1024, b[8] / 1024, a[9] / 1024, b[9] / 1024
    }' "$samples"
}
trend "after the warm-up" "\$1 >= $warmup"
trend "once the copies replaced the first history" "\$7 >= $history_limit"
