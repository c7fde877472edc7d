#!/usr/bin/env bash
# Installs what is missing, builds, and starts melvo on the sample data.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
mkdir -p build/run
cd build/run
exec ../bin/melvo "$@"
