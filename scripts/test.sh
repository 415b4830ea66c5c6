#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake --preset ci >/dev/null
cmake --build --preset ci --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset ci --parallel "$(nproc)"
