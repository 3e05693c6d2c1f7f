#!/usr/bin/env bash
# Builds and runs the whole test suite (this is what CI runs):
#   build/        the normal build (RelWithDebInfo) and its tests;
#   build-asan/   a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, Eigen's
#                 assertions and leak checking, and the same tests: any report fails the run;
#   build-clang/  the plug-in compiled by clang++ against the stand-in, which rejects some code
#                 g++ lets through.
# The three trees build side by side, then both suites run side by side; each CTest summary is
# printed. `scripts/test.sh --quick` builds and tests the normal tree only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

bash "$root/scripts/install-deps.sh"
jobs="${JOBS:-$(nproc)}"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

configure() {  # dir, cmake arguments...
  local dir="$1"; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >"$logs/$dir.configure" 2>&1 ||
    { cat "$logs/$dir.configure"; return 1; }
}

# Every sanitizer report is fatal; leaks are checked at exit. Only third-party leaks are
# suppressed (scripts/lsan.supp).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
trees=(build)
if [ "$quick" -eq 0 ]; then
  configure build-asan -DCMAKE_BUILD_TYPE=Debug -DTOVRIK_SANITIZE=ON
  configure build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
  trees+=(build-asan build-clang)
fi

# Build the trees side by side, each with the whole job count: together they keep every core busy
# while one of them links.
pids=()
for t in "${trees[@]}"; do
  target=()
  [ "$t" = build-clang ] && target=(--target tovrik)
  (cmake --build "$root/$t" -j "$jobs" "${target[@]}" >"$logs/$t.build" 2>&1) &
  pids+=($!)
done
failed=0
for i in "${!trees[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "=== ${trees[$i]}: build failed"
    # The first errors (a failed test discovery prints its sanitizer report), then the end.
    grep -E -m 40 'error|FAILED|ERROR|SUMMARY' "$logs/${trees[$i]}.build" || true
    echo "..."; tail -n 30 "$logs/${trees[$i]}.build"; failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
[ "$quick" -eq 0 ] && echo "=== build-clang: the plug-in compiles with clang++"

suites=(build)
[ "$quick" -eq 0 ] && suites+=(build-asan)
pids=()
for t in "${suites[@]}"; do
  (cd "$root/$t" && ctest -j "$jobs" --output-on-failure --timeout 600 >"$logs/$t.test" 2>&1) &
  pids+=($!)
done
for i in "${!suites[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "=== ${suites[$i]}: tests"
  # The passing lines are left out; failures come with their output, then CTest's summary.
  grep -v -E '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )' "$logs/${suites[$i]}.test" || true
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
