#!/usr/bin/env bash
# The suite under AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer), built in
# build-asan, then the automatic fit and batch tests under ThreadSanitizer (build-tsan).
# Any report fails the run. Run through ./test.sh --sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
export QT_QPA_PLATFORM=offscreen

echo "sanitize: address,undefined build (build-asan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVO_SANITIZE=address,undefined \
      > /dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "sanitize: thread build of the automatic fits (km frame and Earth), the batches and melvo-fit batch (build-tsan)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVO_SANITIZE=thread > /dev/null
cmake --build build-tsan -j "$jobs" --target core_search_tests melvo-fit core_cli_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
unset ASAN_OPTIONS LSAN_OPTIONS
ctest --test-dir build-tsan --output-on-failure -j 2 -R '^(AutoFit|EarthFit\.|RepeatedScans|MelvoFitBatch)'
echo "sanitize: clean"
