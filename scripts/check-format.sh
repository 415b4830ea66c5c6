#!/usr/bin/env bash
# Fails when a C++ file of the project is not as clang-format would write it.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-$(command -v clang-format || command -v clang-format-14 || true)}
if [ -z "$clang_format" ]; then
    echo "error: clang-format is not installed (Debian package clang-format)" >&2
    exit 1
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
