#!/usr/bin/env bash
# bench-clipboard-owners.sh [RUNS] [MEGABYTES]: the clipboard watcher of the real
# composition on a headless desktop with a window manager, against the tests' clipboard
# peer: RUNS (default 20) runs of ten owners 100 ms apart that quit 50 ms after being
# pasted (runs with all ten recorded in order); 100 copies in one second from one client
# (copies recorded, copies served); and a text of MEGABYTES MB (default 100) the program
# wrote, pasted three times by xclip and asked for in one MULTIPLE request (the main
# thread's longest block in each). Uses the build in $CORVALO_BUILD_DIR (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
megabytes=${2:-100}
build=${CORVALO_BUILD_DIR:-build}

# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count RUNS "$runs"
require_count MEGABYTES "$megabytes"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench=$build/bin/corvalo_clipboard_owners_bench
peer=$build/bin/corvalo_clipboard_peer
for program in "$bench" "$peer"; do
  [ -x "$program" ] || { echo "bench-clipboard-owners: $program is missing (build it first)" >&2; exit 1; }
done
command -v xclip >/dev/null || { echo "bench-clipboard-owners: xclip is missing (scripts/install-deps.sh)" >&2; exit 1; }

"$bench" "$peer" quitting "$runs"
"$bench" "$peer" burst
"$bench" "$peer" serving "$megabytes"
