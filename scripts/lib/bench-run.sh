# Sourced by the bench-*.sh scripts. Set `build` and `bench_name` first.
# require_programs NAME...: stops the script unless every program is built.
# bench_fail MESSAGE: ends the script with a message.
# end_process PID SECONDS [SIGNAL]: SIGNAL (default TERM), then SIGKILL once SECONDS have
# passed; its status is then in ended_statuses.
# bench_scratch: a temporary folder; it and every process whose pid is added to `pids`
# are gone when the script ends. A script that fails says why on its standard error, and
# names any watched process (watch_process) that had ended by then, with its status, or
# was stopped.

# Reasons go to the script's own standard error even from inside a command whose error
# output is thrown away (wait_for's polled command).
exec {bench_stderr}>&2
wait_for_caller=$bench_name
# shellcheck source=wait-for.sh
. scripts/lib/wait-for.sh

require_programs() {
  local program
  for program in "$@"; do
    if [ ! -x "$build/bin/$program" ]; then
      echo "$bench_name: $build/bin/$program is missing; build first" >&2
      exit 1
    fi
  done
}

bench_scratch=$(mktemp -d)

# bench_fail MESSAGE: ends the script with MESSAGE, also from inside $(...), where a plain
# exit would end only the command substitution and leave an empty figure to be printed.
# SIGTERM ends the script at once (status 143), before the line being made is printed;
# a trap would run only after it.
bench_fail() {
  echo "$bench_name: $*" >&"$bench_stderr"
  : >"$bench_scratch/reason-given"
  kill -TERM $$
  exit 1
}

end_process() {
  local deadline=$((SECONDS + $2))
  if process_running "$1"; then
    kill -"${3:-TERM}" "$1" 2>/dev/null || true
    while process_running "$1" && [ $SECONDS -lt "$deadline" ]; do
      sleep 0.05
    done
    if process_running "$1"; then
      kill -KILL "$1" 2>/dev/null || true
    fi
  fi
  remember_exit "$1"
}

pids=()
end_bench_run() {
  local status=$? pid
  if [ "$status" -ne 0 ] && [ ! -e "$bench_scratch/reason-given" ]; then
    echo "$bench_name: stopped with status $status at: $BASH_COMMAND" >&"$bench_stderr"
  fi
  if { [ "$status" -ne 0 ] || [ -e "$bench_scratch/reason-given" ]; } && lost_watched_process; then
    echo "$bench_name: $lost_process" >&"$bench_stderr"
  fi
  for pid in "${pids[@]}"; do
    # A stopped process would act on SIGTERM only once continued.
    if process_stopped "$pid"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
    end_process "$pid" 10
  done
  rm -rf "$bench_scratch"
}
trap end_bench_run EXIT
