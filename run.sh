#!/usr/bin/env bash
# Installs what is missing, builds, and starts melvo on the sample data.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
# The program's folder holds the samples and maps; starting there, the file dialogs open
# beside the sample table, and melvo.ini / melvo.log live there too.
cd build/bin
exec ./melvo "$@"
