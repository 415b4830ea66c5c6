#!/usr/bin/env bash
# Configures and builds Corvalo into ./build: everything, or only the targets named
# (scripts/build.sh corvalo builds the program without the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build --preset default --parallel "$(nproc)" "${targets[@]}"
