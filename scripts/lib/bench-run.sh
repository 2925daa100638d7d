# Sourced by the bench-*.sh scripts. Set `build` and `bench_name` first.
# require_programs NAME...: stops the script unless every program is built.
# bench_fail MESSAGE: ends the script with a message.
# bench_scratch: a temporary folder; it and every process whose pid is added to `pids`
# are gone when the script ends.

require_programs() {
  local program
  for program in "$@"; do
    if [ ! -x "$build/bin/$program" ]; then
      echo "$bench_name: $build/bin/$program is missing; build first" >&2
      exit 1
    fi
  done
}

# bench_fail MESSAGE: ends the script with MESSAGE, also from inside $(...), where a plain
# exit would end only the command substitution and leave an empty figure to be printed.
# SIGTERM ends the script at once (status 143), before the line being made is printed;
# a trap would run only after it.
bench_fail() {
  echo "$bench_name: $*" >&2
  kill -TERM $$
  exit 1
}

bench_scratch=$(mktemp -d)
pids=()
end_bench_run() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$bench_scratch"
}
trap end_bench_run EXIT
