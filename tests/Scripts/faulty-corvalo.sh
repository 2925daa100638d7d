#!/usr/bin/env bash
# The real program ($FAULTY_CORVALO_REAL) with one fault ($FAULTY_CORVALO), standing where
# the bench scripts look for the program:
#   stop          SIGSTOP $FAULTY_CORVALO_AFTER seconds (default 1) after the program is up
#   crash         SIGSEGV as long after it is up
#   crash-on-quit SIGTERM reaches the program, which quits; then it ends by SIGSEGV
#   hang-on-quit  SIGTERM reaches the program, which quits; then it never ends
#   unreachable   its model server is a loopback port where nothing listens
# "Up" is the program's first presence line on its standard error (the scripts ask for it).
set -euo pipefail
ulimit -c 0
real=$FAULTY_CORVALO_REAL
after=${FAULTY_CORVALO_AFTER:-1}

signal_once_up() { # signal_once_up SIGNAL: in the background, to this process once the program runs in it
  local log
  log=$(readlink "/proc/$$/fd/2")
  (
    until grep -q 'visible windows:' "$log" 2>/dev/null; do
      kill -0 $$ 2>/dev/null || exit 0
      sleep 0.05
    done
    sleep "$after"
    kill -"$1" $$
  ) </dev/null >/dev/null 2>&1 &
}

# Runs the program as a child and passes SIGTERM on, so that what follows its end is this
# process's to decide.
run_as_child() {
  "$real" "$@" &
  child=$!
  trap 'kill -TERM "$child"' TERM
  # `wait` returns early when the trap runs.
  while kill -0 "$child" 2>/dev/null; do
    wait "$child" || true
  done
  trap - TERM
}

case ${FAULTY_CORVALO:?} in
  stop) signal_once_up STOP && exec "$real" "$@" ;;
  crash) signal_once_up SEGV && exec "$real" "$@" ;;
  crash-on-quit)
    run_as_child "$@"
    kill -SEGV $$
    ;;
  hang-on-quit)
    run_as_child "$@"
    while :; do sleep 1; done
    ;;
  unreachable)
    # A port that was free a moment ago: nothing listens there.
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    CORVALO_MODEL_URL="http://127.0.0.1:$port/v1" exec "$real" "$@"
    ;;
  *)
    echo "faulty-corvalo: no fault \"$FAULTY_CORVALO\"" >&2
    exit 2
    ;;
esac
