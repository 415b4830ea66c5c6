#!/usr/bin/env bash
# Fails when a C++ file of the project is not as clang-format would write it, or when a file
# that belongs nowhere (a stray output, an editor's backup) is tracked at the top of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything else lives in a folder of its own; a new top-level entry is added here on purpose.
known_top_level=(.ci .clang-format .gitignore CHANGELOG.md CMakeLists.txt CMakePresets.json
    LICENSE README.md bench cmake data docs scripts src tests tools)
strays=$(git ls-files | cut -d/ -f1 | sort -u |
    grep -vxF -f <(printf '%s\n' "${known_top_level[@]}") || true)
if [ -n "$strays" ]; then
    echo "error: files tracked at the top of the tree that belong nowhere:" >&2
    sed 's/^/  /' <<<"$strays" >&2
    exit 1
fi

clang_format=${CLANG_FORMAT:-$(command -v clang-format || command -v clang-format-14 || true)}
if [ -z "$clang_format" ]; then
    echo "error: clang-format is not installed (Debian package clang-format)" >&2
    exit 1
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
