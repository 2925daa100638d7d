# Sourced by the bench scripts before anything starts, to refuse arguments that would
# measure nothing.
# require_count NAME VALUE [LEAST]: ends the script with its usage line unless VALUE is a
# whole number of at least LEAST (default 1).
require_count() {
  local least=${3:-1}
  if ! [[ $2 =~ ^[0-9]+$ ]] || [ "$((10#$2))" -lt "$least" ]; then
    echo "$(basename "$0"): $1 must be a whole number of at least $least, not \"$2\"" >&2
    # The script's usage is its header's first line, up to the colon.
    echo "usage: $(sed -n '2s/^# \([^:]*\):.*/\1/p' "$0")" >&2
    exit 2
  fi
}
