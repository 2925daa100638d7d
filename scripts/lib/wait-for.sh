# wait_for SECONDS COMMAND...: polls until COMMAND succeeds; fails with a message naming
# the caller ($wait_for_caller) when SECONDS pass first. Sourced by the scripts.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then
      echo "${wait_for_caller:-wait_for}: timed out waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}
