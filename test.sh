#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite (window tests offscreen).
#   ./test.sh              the suite (extra arguments go to ctest)
#   ./test.sh --sanitize   then the suite under ASan + UBSan, and the automatic fit and
#                          batch tests under ThreadSanitizer (scripts/sanitize.sh)
set -euo pipefail
cd "$(dirname "$0")"
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
if [ "$sanitize" -eq 1 ]; then
  ./scripts/sanitize.sh
fi
