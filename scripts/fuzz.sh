#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS [libFuzzer options...]: builds one fuzz target of tests/Fuzz with
# clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ (the
# ordinary build/ stays as it is) and runs it for SECONDS, starting from the target's
# corpus in tests/Fuzz/corpus/TARGET. New inputs collect in build-fuzz/corpus/TARGET; an
# input that breaks the target is kept in build-fuzz/findings/TARGET/ (add it to the
# corpus once it is mended).
# fuzz.sh TARGET merge: adds to the target's corpus the fewest inputs of
# build-fuzz/corpus/TARGET that reach what its files do not.
# fuzz.sh list: the targets.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_version=16
fuzz_build=build-fuzz
corpora=tests/Fuzz/corpus

targets=$(sed -n '/^set(CORVALO_FUZZ_TARGETS/,/)/p' tests/Fuzz/CMakeLists.txt |
  sed 's/set(CORVALO_FUZZ_TARGETS//; s/)//' | tr -s ' \n' '\n' | sed '/^$/d')

if [ "${1:-}" = list ]; then
  echo "$targets"
  exit 0
fi
if [ $# -lt 2 ] || ! grep -qx "$1" <<<"$targets"; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...] | $0 TARGET merge | $0 list" >&2
  echo "targets:" $targets >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

# The compiler and its sanitizer and OpenMP runtimes, only for fuzzing: the ordinary
# build needs none of them.
scripts/install-deps.sh clang-$clang_version libclang-rt-$clang_version-dev libomp-$clang_version-dev

if [ ! -f "$fuzz_build/CMakeCache.txt" ]; then
  sanitizers="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined"
  cmake -S . -B "$fuzz_build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++-$clang_version \
    -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCORVALO_BUILD_TESTS=OFF -DCORVALO_BUILD_BENCHMARKS=OFF -DCORVALO_BUILD_FUZZERS=ON
fi
# Three jobs at most: the machine's memory is shared.
cmake --build "$fuzz_build" --parallel 3 --target "fuzz_$target"

binary=$fuzz_build/bin/fuzz_$target
seeds=$corpora/$target
work=$fuzz_build/corpus/$target
findings=$fuzz_build/findings/$target
mkdir -p "$seeds" "$work" "$findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$seconds" = merge ]; then
  # The corpus keeps every file it has; of the new inputs, only those that reach what
  # none of its files reach are added.
  "$binary" -merge=1 "$seeds" "$work" "$@"
  echo "$seeds: $(ls "$seeds" | wc -l) files, $(du -sh --apparent-size "$seeds" | cut -f1)"
  exit 0
fi

# The history files are read in one pass over their bytes: on inputs up to 1 MB, a step
# that grows faster than the file shows as a slow input (reported from 2 s) or a timeout.
# The model server's answers have limits past libFuzzer's usual 4 KiB inputs (a 64 KiB
# header, events, whole streams): inputs up to 1 MB reach them, and compressed ones further.
limits=(-timeout=20)
case $target in
  # Its input is only the choices a damaged history is made from.
  damaged_history) limits=(-max_len=64 -timeout=10) ;;
  *_history) limits=(-max_len=1048576 -timeout=10 -report_slow_units=2) ;;
  http_answer | event_stream | model_answer) limits=(-max_len=1048576 -timeout=20) ;;
esac

exec "$binary" -max_total_time="$seconds" "${limits[@]}" -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$work" "$seeds"
