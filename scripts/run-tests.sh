#!/usr/bin/env bash
# Installs what is missing, builds Corvalo and runs every test headless. Each
# group of tests runs inside the desktop its label asks for (see
# tests/CMakeLists.txt); a desktop that no test needs is never started.
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh

passed=0
failed=0
status=0

# Tests that share an X server share its clipboard and active window, so they run
# one at a time; offscreen tests run in parallel.
run_group() {
  local label=$1 jobs=$2 log
  local total
  total=$(ctest --test-dir build -N -L "^${label}\$" | sed -n 's/^Total Tests: //p')
  if [ "${total:-0}" -eq 0 ]; then
    return 0
  fi
  echo "== ${label}: ${total} tests"
  log=$(mktemp)
  if ! scripts/test-desktop.sh "$label" \
      ctest --test-dir build -L "^${label}\$" --output-on-failure --parallel "$jobs" --no-tests=error 2>&1 | tee "$log"; then
    status=1
  fi
  local failures
  failures=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -n1)
  if [ -z "$failures" ]; then
    status=1
    failed=$((failed + total))
  else
    set -- $failures
    failed=$((failed + $1))
    passed=$((passed + $2 - $1))
  fi
  rm -f "$log"
}

run_group offscreen "$(nproc)"
run_group x11 1
run_group x11-wm 1
run_group tray 1
run_group atspi 1
# Each of these tests brings up X servers and window managers of its own.
run_group x11-own 3

echo
echo "Tests: ${passed} passed, ${failed} failed"
if [ "$failed" -ne 0 ]; then
  status=1
fi
exit "$status"
