#!/usr/bin/env bash
# The suite under AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer), built in
# build-asan, then the tests of the automatic fits (km frame and Earth), the threaded scans, the
# batches and melvo-fit batch under ThreadSanitizer (build-tsan). Any report fails the run. Run
# through ./test.sh --sanitize; .ci/run runs the stages one by one as the time allows.
#   scripts/sanitize.sh [address|thread]    (default both, address first)
set -euo pipefail
cd "$(dirname "$0")/.."
stage=${1:-all}
case "$stage" in
  all | address | thread) ;;
  *) echo "sanitize: give address, thread or nothing (both), not '$stage'" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
export QT_QPA_PLATFORM=offscreen

if [ "$stage" != thread ]; then
  echo "sanitize: address,undefined build (build-asan)"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVO_SANITIZE=address,undefined \
        > /dev/null
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi

if [ "$stage" != address ]; then
  echo "sanitize: thread build of the automatic fits, the batches and melvo-fit batch (build-tsan)"
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVO_SANITIZE=thread > /dev/null
  cmake --build build-tsan -j "$jobs" --target core_search_tests melvo-fit core_cli_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j 2 \
          -R '^(AutoFit|EarthFit\.|XYScan|OneDimensionalScan|RepeatedScans|MelvoFitBatch)'
fi
echo "sanitize: clean ($stage)"
