#!/usr/bin/env bash
# bench-script-faults.sh CASE: runs the bench scripts as CASE (a row of the table below)
# says, inside the test desktop that is already up (x11-wm), against the real program of
# $CORVALO_BUILD_DIR, with a fault put in by faulty-corvalo.sh where the row names one.
# A row passes when the script ends within its bound with the status the row expects and
# its standard error (standard output for a healthy run) matches the row's pattern:
# a script must never hang on a program that misbehaves, count a crash as a result, or
# fail without saying why.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
wanted=${1:?a case}

# name | fault (faulty-corvalo.sh), "-" for none, "healthy" for the real program | environment |
# script and arguments | expected status ("fail": any but 0) | pattern (extended regex)
cases=$(
  cat <<'EOF'
arguments-zero-rounds|-||bench-history-latency.sh 300 0|2|^usage: bench-history-latency.sh \[COUNT\] \[ROUNDS\]$
arguments-negative-rounds|-||bench-clipboard-load.sh -3|2|ROUNDS must be a whole number of at least 1, not "-3"
arguments-one-item|-||bench-idle-memory.sh 1|2|COUNT must be a whole number of at least 2
arguments-word|-||soak-mixed-use.sh soon|2|MINUTES must be a whole number
arguments-pruned-below-limit|-||bench-pruned-history-memory.sh 50|2|COUNT must be a whole number of at least 51
history-latency-healthy|healthy||bench-history-latency.sh 20 3|0|CORVALO_HISTORY_KEY_READY_MS +first .* then median .*\(3 rounds\)
history-latency-stop|stop|FAULTY_CORVALO_AFTER=0.5|bench-history-latency.sh 20 3|fail|the program \(pid [0-9]+\) is stopped
history-latency-crash|crash|FAULTY_CORVALO_AFTER=0.5|bench-history-latency.sh 20 3|fail|the program \(pid [0-9]+\) ended: signal SEGV
history-latency-crash-on-quit|crash-on-quit||bench-history-latency.sh 20 3|fail|ended with signal SEGV \(status 139\) after SIGTERM
history-latency-hang-on-quit|hang-on-quit|CORVALO_BENCH_QUIT_SECONDS=3|bench-history-latency.sh 20 3|fail|had not ended 3 s after SIGTERM; killed
quit-after-large-copy-healthy|healthy||bench-quit-after-large-copy.sh 1 5|0|5 MB copy: saved in 1 of 1 runs
quit-after-large-copy-stop|stop|FAULTY_CORVALO_AFTER=0|bench-quit-after-large-copy.sh 1 5|fail|the program \(pid [0-9]+\) is stopped
quit-after-large-copy-crash|crash|FAULTY_CORVALO_AFTER=0|bench-quit-after-large-copy.sh 1 5|fail|the program \(pid [0-9]+\) ended: signal SEGV
quit-after-large-copy-crash-on-quit|crash-on-quit||bench-quit-after-large-copy.sh 1 5|fail|ended with signal SEGV \(status 139\) after SIGTERM
quit-after-large-copy-hang-on-quit|hang-on-quit|CORVALO_BENCH_QUIT_SECONDS=3|bench-quit-after-large-copy.sh 1 5|fail|had not ended 3 s after SIGTERM; killed
huge-item-save-stop|stop|FAULTY_CORVALO_AFTER=0|bench-huge-item-save.sh 1|fail|the program \(pid [0-9]+\) is stopped
huge-item-save-crash|crash|FAULTY_CORVALO_AFTER=0|bench-huge-item-save.sh 1|fail|the program \(pid [0-9]+\) ended: signal SEGV
huge-item-save-hang-on-quit|hang-on-quit|CORVALO_BENCH_QUIT_SECONDS=3|bench-huge-item-save.sh 1|fail|had not ended 3 s after SIGTERM; killed
model-server-unreachable|unreachable|ENDLESS_SECONDS=1|bench-model-server.sh|fail|flood: the program sent the model server no request \(the server.s log: \)
model-server-stop|stop|FAULTY_CORVALO_AFTER=0 ENDLESS_SECONDS=1|bench-model-server.sh|fail|the program \(pid [0-9]+\) is stopped
model-server-crash|crash|FAULTY_CORVALO_AFTER=0 ENDLESS_SECONDS=1|bench-model-server.sh|fail|the program \(pid [0-9]+\) ended: signal SEGV
clipboard-load-stop|stop|FAULTY_CORVALO_AFTER=2 CORVALO_BENCH_PARTS=3 CORVALO_BENCH_LARGE_ITEMS=100 CORVALO_BENCH_LARGE_MB=1|bench-clipboard-load.sh 1|fail|the program \(pid [0-9]+\) is stopped
clipboard-load-crash|crash|FAULTY_CORVALO_AFTER=2 CORVALO_BENCH_PARTS=3 CORVALO_BENCH_LARGE_ITEMS=100 CORVALO_BENCH_LARGE_MB=1|bench-clipboard-load.sh 1|fail|the program \(pid [0-9]+\) ended: signal SEGV
capture-memory-stop|stop||bench-capture-memory.sh 1|fail|the program \(pid [0-9]+\) is stopped
capture-memory-crash|crash||bench-capture-memory.sh 1|fail|the program \(pid [0-9]+\) ended: signal SEGV
hidden-library-memory-stop|stop||bench-hidden-library-memory.sh|fail|the program \(pid [0-9]+\) is stopped
hidden-library-memory-crash|crash||bench-hidden-library-memory.sh|fail|the program \(pid [0-9]+\) ended: signal SEGV
idle-memory-stop|stop||bench-idle-memory.sh 2|fail|the program \(pid [0-9]+\) is stopped
idle-memory-crash|crash||bench-idle-memory.sh 2|fail|the program \(pid [0-9]+\) ended: signal SEGV
open-history-stop|stop||bench-open-history.sh 10 100|fail|the program \(pid [0-9]+\) is stopped
open-history-crash|crash||bench-open-history.sh 10 100|fail|the program \(pid [0-9]+\) ended: signal SEGV
open-history-crash-on-quit|crash-on-quit||bench-open-history.sh 10 100|fail|ended with signal SEGV \(status 139\) after SIGTERM
pruned-history-memory-stop|stop||bench-pruned-history-memory.sh 60 100|fail|the program \(pid [0-9]+\) is stopped
pruned-history-memory-crash|crash||bench-pruned-history-memory.sh 60 100|fail|the program \(pid [0-9]+\) ended: signal SEGV
thin-image-memory-stop|stop||bench-thin-image-memory.sh|fail|the program \(pid [0-9]+\) is stopped
thin-image-memory-crash|crash||bench-thin-image-memory.sh|fail|the program \(pid [0-9]+\) ended: signal SEGV
streamed-answer-healthy|healthy||bench-streamed-answer.sh 1|0|streamed 2 MiB answer: median longest main-thread wait .* 1 runs
streamed-answer-stop|stop|FAULTY_CORVALO_AFTER=0|bench-streamed-answer.sh 1|fail|the program \(pid [0-9]+\) is stopped
streamed-answer-crash|crash|FAULTY_CORVALO_AFTER=0|bench-streamed-answer.sh 1|fail|the program \(pid [0-9]+\) ended: signal SEGV
streamed-answer-unreachable|unreachable||bench-streamed-answer.sh 1|fail|did not ask the model server for the answer
soak-mixed-use-stop|stop||soak-mixed-use.sh 1|fail|the program \(pid [0-9]+\) is stopped
soak-mixed-use-crash|crash||soak-mixed-use.sh 1|fail|the program \(pid [0-9]+\) ended: signal SEGV
EOF
)

if [ "$wanted" = --list ]; then
  cut -d'|' -f1 <<<"$cases"
  exit 0
fi
row=$(awk -F'|' -v name="$wanted" '$1 == name' <<<"$cases")
[ -n "$row" ] || { echo "no case \"$wanted\"" >&2; exit 2; }
IFS='|' read -r _ fault environment command expected pattern <<<"$row"
build=$(cd "${CORVALO_BUILD_DIR:?the build folder}" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Never the user's own folders, whatever the script does before it makes its own user.
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/data XDG_CONFIG_HOME=$scratch/home/config \
  XDG_CACHE_HOME=$scratch/home/cache
mkdir -p "$HOME"

# The scripts find the program as $CORVALO_BUILD_DIR/bin/corvalo: a build folder whose
# programs are the real ones, but for a faulty program in the program's place.
if [ "$fault" = healthy ] || [ "$fault" = - ]; then
  export CORVALO_BUILD_DIR=$build
else
  mkdir -p "$scratch/build/bin"
  ln -s "$build/bin/"* "$scratch/build/bin/"
  rm "$scratch/build/bin/corvalo"
  cp "$here/faulty-corvalo.sh" "$scratch/build/bin/corvalo"
  export CORVALO_BUILD_DIR=$scratch/build FAULTY_CORVALO=$fault FAULTY_CORVALO_REAL=$build/bin/corvalo
fi

# Generous for a loaded machine: the cases take seconds; a hang takes for ever.
bound=180
started=$SECONDS
status=0
# shellcheck disable=SC2086 # the environment and the command are lists of words
env $environment CORVALO_BENCH_IN_DESKTOP=1 timeout --kill-after=10 "$bound" \
  "$repo/scripts/"$command >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
took=$((SECONDS - started))

show() {
  echo "--- standard output"
  cat "$scratch/out"
  echo "--- standard error"
  cat "$scratch/err"
}
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  show
  echo "FAIL $wanted: $command did not end within $bound s" >&2
  exit 1
fi
if { [ "$expected" = fail ] && [ "$status" -eq 0 ]; } || { [ "$expected" != fail ] && [ "$status" -ne "$expected" ]; }; then
  show
  echo "FAIL $wanted: $command ended with status $status where $expected was expected" >&2
  exit 1
fi
said=$scratch/err
[ "$expected" = 0 ] && said=$scratch/out
if ! grep -Eq "$pattern" "$said"; then
  show
  echo "FAIL $wanted: $command did not say /$pattern/" >&2
  exit 1
fi
echo "ok $wanted: status $status after $took s"
