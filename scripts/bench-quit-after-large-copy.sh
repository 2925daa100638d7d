#!/usr/bin/env bash
# bench-quit-after-large-copy.sh [RUNS] [MEGABYTES]: the real program asked to quit
# (SIGTERM) shortly after another client (xclip) copied a large text, on a headless
# desktop with a window manager. Each run starts the program for a fresh user, copies a
# text of MEGABYTES MB (default 50; ASCII lines, its first line naming the run) and sends
# SIGTERM DELAY seconds after xclip was started. Reports for each run whether the saved
# history holds the copy afterwards (saved/lost), the time from SIGTERM to the program's
# end and what it was still doing then (from its clipboard log); then saved of runs and
# the slowest quit. RUNS (default 5) runs at each delay of CORVALO_BENCH_DELAYS (seconds,
# default "1.0"). Stops with an error, and no figure, when the program does not come up,
# never begins reading the copy, has ended before the signal, or does not end with status
# 0 within $CORVALO_BENCH_QUIT_SECONDS (default 60) of it.
# Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
megabytes=${2:-50}
delays=${CORVALO_BENCH_DELAYS:-1.0}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count RUNS "$runs"
require_count MEGABYTES "$megabytes"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-quit-after-large-copy
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo
command -v xclip >/dev/null || { echo "$bench_name: xclip is missing (scripts/install-deps.sh)" >&2; exit 1; }
work=$bench_scratch

now_ms() { # a wall clock in milliseconds
  local t=$EPOCHREALTIME
  echo "${t/[.,]/}" | awk '{ printf "%.0f", $1 / 1000 }'
}

corvalo_log_rules='org.corvalo.Corvalo.presence.info=true;org.corvalo.Corvalo.clipboard.info=true'

# The newest record comes first in the file: its head shows whether the copy is saved.
saved_head_holds() { head -c 65536 "$(corvalo_data)/clipboard.json" 2>/dev/null | grep -q "$1"; }

results=$work/results
: >"$results"
run=0
for delay in $delays; do
  for _ in $(seq "$runs"); do
    run=$((run + 1))
    name="quit-bench copy $run of $megabytes MB"
    corvalo_user "$work/user-$run"
    corvalo_settings
    text=$work/copy-$run.txt
    python3 - "$text" "$name" "$megabytes" <<'PY'
import sys
path, name, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
line = b"a line of a large copy that is taken just before the program quits\n"
with open(path, "wb") as out:
    out.write(name.encode() + b"\n")
    out.write(line * (megabytes * 1000 * 1000 // len(line)))
PY
    QT_MESSAGE_PATTERN='%{time process} %{category}: %{message}' start_corvalo
    started=$(now_ms)
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$text" 2>/dev/null &
    owner=$!
    pids+=("$owner")
    sleep "$delay"
    signalled=$(now_ms)
    signal_corvalo_to_quit
    # Checked once the signal is out, so that the check does not move it.
    grep -q "reading another client's copy" "$home/corvalo.err" ||
      bench_fail "run $run: the program had not begun reading the copy $delay s after it (is the clipboard watched?)"
    await_corvalo_quit
    kill "$owner" 2>/dev/null || true
    wait "$owner" 2>/dev/null || true
    kept=lost
    saved_head_holds "$name" && kept=saved
    stage=$(grep -o 'stopping: .*' "$home/corvalo.err" | head -n 1 || true)
    [ -n "$stage" ] || stage="nothing in flight"
    if [ -n "${CORVALO_BENCH_VERBOSE:-}" ] || [ "$kept" = lost ]; then
      # The program's clipboard lines, seconds since it started.
      grep 'Corvalo.clipboard' "$home/corvalo.err" | sed 's/^/    /' || true
    fi
    printf 'run %d: SIGTERM %.2f s after the copy; %s; quit in %.2f s; %s\n' "$run" \
      "$(awk -v t=$((signalled - started)) 'BEGIN { print t / 1000 }')" "$kept" \
      "$(awk -v t="$quit_ms" 'BEGIN { print t / 1000 }')" "$stage"
    echo "$kept $quit_ms" >>"$results"
    rm -f "$text"
  done
done
awk -v mb="$megabytes" '
  { runs++; if ($1 == "saved") saved++; if ($2 > slowest) slowest = $2 }
  END { printf "%d MB copy: saved in %d of %d runs; slowest quit %.2f s\n", mb, saved, runs, slowest / 1000 }
' "$results"
