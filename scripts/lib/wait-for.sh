# wait_for SECONDS COMMAND...: polls until COMMAND succeeds; fails with a message naming
# the caller ($wait_for_caller) when SECONDS pass first, or at once when a watched process
# has ended or is stopped (SIGSTOP): what it was waited for would not come. A polled
# COMMAND must end by itself. Sourced by the scripts.
#   watch_process PID NAME   a process every wait gives up on once it has ended
#   unwatch_process PID      before the script ends it on purpose
#   process_running PID      the process exists and has not ended (a zombie has ended)
#   process_stopped PID      the process is stopped by a signal (not by a debugger)
#   remember_exit PID        reaps an ended child; its status is then in ended_statuses
#   status_written_to PID FILE   the process's parent is not this shell but one that writes
#                            its end status to FILE: remember_exit reads it there
#   status_description N     "status N", or "signal NAME (status N)" for a signal
watched_pids=()
watched_names=()
declare -A ended_statuses=()
declare -A status_files=()

watch_process() {
  watched_pids+=("$1")
  watched_names+=("$2")
}

unwatch_process() {
  local i
  for i in "${!watched_pids[@]}"; do
    if [ "${watched_pids[$i]}" = "$1" ]; then
      unset 'watched_pids[i]' 'watched_names[i]'
    fi
  done
}

# A zombie (Z) has ended, and so has one being reaped (X, for the moment its parent
# takes its status).
process_running() {
  [ -d "/proc/$1" ] && ! grep -q '^State:[[:space:]]*[ZX]' "/proc/$1/status" 2>/dev/null
}

process_stopped() { grep -q '^State:[[:space:]]*T' "/proc/$1/status" 2>/dev/null; }

status_written_to() { status_files[$1]=$2; }

# Only for a process that has ended (`wait` would block on one that runs), and not from
# inside $(...): only the shell that started the process learns its status.
remember_exit() {
  local status=0 file=${status_files[$1]:-}
  [ -n "${ended_statuses[$1]:-}" ] && return
  if [ -n "$file" ]; then
    # Written by the parent as soon as it learns the end.
    wait_until_written "$file" 10
    status=$(cat "$file" 2>/dev/null || true)
    status=${status:-unknown}
  else
    wait "$1" 2>/dev/null || status=$?
  fi
  ended_statuses[$1]=$status
}

wait_until_written() {
  local deadline=$((SECONDS + $2))
  until [ -s "$1" ] || [ $SECONDS -ge $deadline ]; do
    sleep 0.05
  done
}

status_description() {
  if [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -gt 128 ]; then
    echo "signal $(kill -l $(($1 - 128)) 2>/dev/null || echo $(($1 - 128))) (status $1)"
  else
    echo "status $1"
  fi
}

# Sets `lost_process` to "NAME (pid PID) ended: DESCRIPTION" or "... is stopped" of the
# first watched process that has ended or is stopped.
lost_watched_process() {
  local i pid
  for i in "${!watched_pids[@]}"; do
    pid=${watched_pids[$i]}
    if ! process_running "$pid"; then
      remember_exit "$pid"
      lost_process="${watched_names[$i]} (pid $pid) ended: $(status_description "${ended_statuses[$pid]}")"
      return 0
    fi
    if process_stopped "$pid"; then
      lost_process="${watched_names[$i]} (pid $pid) is stopped (SIGSTOP)"
      return 0
    fi
  done
  return 1
}

wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if lost_watched_process; then
      echo "${wait_for_caller:-wait_for}: $lost_process, while waiting for: $*" >&2
      return 1
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "${wait_for_caller:-wait_for}: timed out waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}
