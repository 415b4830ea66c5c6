#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the unit tests without a
# display, but for those of what reaches an X display (tst_x11screen), which CTest runs on an
# Xvfb of their own through tests/support/on-xvfb.sh; the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer (the debug test preset makes any report fail
# them); and the end-to-end tests on a private X server. CORVALO_JOBS sets how many compile and
# test jobs run at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs="${CORVALO_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen

cmake --preset ci >/dev/null
cmake --build --preset ci --parallel "$jobs"
ctest --preset ci --parallel "$jobs"

cmake --preset debug >/dev/null
cmake --build --preset debug --parallel "$jobs"
ctest --preset debug --parallel "$jobs"

python3 tests/e2e/e2e.py --program build-ci/corvalo
