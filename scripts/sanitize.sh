#!/usr/bin/env bash
# sanitize.sh [ctest options...]: builds Corvalo and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (the ordinary build/ stays as it is) and
# runs every offscreen test there. Any finding fails the run, including one in a program
# a test starts: AddressSanitizer's reports are written to build-sanitize/sanitizer-logs/
# and printed at the end. Extra arguments go to ctest (for example -R ClipboardStore).
# CORVALO_BUILD_JOBS sets the build's jobs (all cores unless told).
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize_build=build-sanitize
logs=$sanitize_build/sanitizer-logs

scripts/install-deps.sh

if [ ! -f "$sanitize_build/CMakeCache.txt" ]; then
  # -O1 with line tables only (-g1) keeps the build and the run quick and the stacks
  # readable; an undefined behaviour stops the program like a memory error does.
  sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  cmake -S . -B "$sanitize_build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-fno-omit-frame-pointer $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCORVALO_BUILD_BENCHMARKS=OFF
fi
cmake --build "$sanitize_build" --parallel "${CORVALO_BUILD_JOBS:-$(nproc)}" --target corvalo_tests_offscreen

rm -rf "$logs"
mkdir -p "$logs"
here=$(pwd)
export ASAN_OPTIONS="log_path=$here/$logs/asan:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="log_path=$here/$logs/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lib/sanitize-leaks.supp:print_suppressions=0"

status=0
started=$(date +%s)
scripts/test-desktop.sh offscreen \
  ctest --test-dir "$sanitize_build" -L '^offscreen$' --output-on-failure \
  --parallel "$(nproc)" --no-tests=error "$@" 2>&1 | tee "$sanitize_build/sanitize-tests.log" || status=1
echo "sanitize: the offscreen tests took $(($(date +%s) - started)) s"
# UBSan writes its reports to the process's error output whatever log_path says; with
# halt_on_error the process fails too, and its report is in the failed test's output.
if grep -q 'runtime error:' "$sanitize_build/sanitize-tests.log"; then
  echo "sanitize: undefined behaviour reported (runtime error: in the output above)" >&2
  status=1
fi

reports=$(find "$logs" -type f | sort)
if [ -n "$reports" ]; then
  for report in $reports; do
    echo "== $report"
    cat "$report"
  done
  echo "sanitize: $(wc -l <<<"$reports") sanitizer reports (above)" >&2
  status=1
fi
exit "$status"
