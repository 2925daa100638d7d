#!/usr/bin/env bash
# bench-first-answer.sh [COUNT] [ROUNDS]: times the real program's first answer after its
# start over a screenshot history of COUNT screenshots (default 5000), ROUNDS times
# (default 10), on a headless desktop with a window manager: from the program's launch
# until a second start, made as soon as the first holds the instance lock, has been
# answered by it (the answer comes from the first program's event loop, as the library it
# shows). Each round starts from the same data folder. Every build folder named in
# $CORVALO_BUILD_DIRS (default: build) is timed in turn within each round, so that builds
# compared share the machine's load; the history is filled by this worktree's build.
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-5000}
rounds=${2:-10}
build=${CORVALO_BUILD_DIR:-build}
read -r -a builds <<<"${CORVALO_BUILD_DIRS:-$build}"
# shellcheck source=lib/bench-arguments.sh
. scripts/lib/bench-arguments.sh
require_count COUNT "$count"
require_count ROUNDS "$rounds"

if [ -z "${CORVALO_BENCH_IN_DESKTOP:-}" ]; then
  CORVALO_BENCH_IN_DESKTOP=1 exec scripts/test-desktop.sh x11-wm "$0" "$@"
fi

bench_name=bench-first-answer
# shellcheck source=lib/corvalo-session.sh
. scripts/lib/corvalo-session.sh
require_programs corvalo_screenshot_history_fill
for program_build in "${builds[@]}"; do
  [ -x "$program_build/bin/corvalo" ] || bench_fail "$program_build/bin/corvalo is missing; build first"
done

corvalo_user "$bench_scratch/filled"
"$build/bin/corvalo_screenshot_history_fill" "$count"
corvalo_settings
filled=$bench_scratch/filled

instance_lock() { [ -e "$XDG_RUNTIME_DIR/org.corvalo.Corvalo.lock" ]; }

for round in $(seq "$rounds"); do
  for index in "${!builds[@]}"; do
    rm -rf "$bench_scratch/user"
    cp -a "$filled" "$bench_scratch/user"
    corvalo_user "$bench_scratch/user"
    build=${builds[$index]}
    launched=${EPOCHREALTIME/[.,]/}
    "$build/bin/corvalo" 2>"$home/corvalo.err" &
    corvalo=$!
    pids+=("$corvalo")
    watch_process "$corvalo" "the program"
    wait_for 30 instance_lock || bench_fail "round $round: $build did not take the instance lock"
    "$build/bin/corvalo" 2>>"$home/second.err" ||
      bench_fail "round $round: the second start of $build was not answered"
    answered=${EPOCHREALTIME/[.,]/}
    echo "$index $(((answered - launched) / 1000))" >>"$bench_scratch/times"
    stop_corvalo
  done
done

echo "screenshots: $count, rounds: $rounds"
for index in "${!builds[@]}"; do
  sed -n "s/^$index //p" "$bench_scratch/times" | sort -n | awk -v name="${builds[$index]}" '
    { value[NR] = $1 }
    END {
      median = (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
      printf "%-40s first answer median %6.0f ms  min %6.0f  max %6.0f\n", name, median, value[1], value[NR]
    }'
done
