#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests, which scripts/test.sh builds), and
# starts Corvalo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh corvalo
exec build/corvalo "$@"
