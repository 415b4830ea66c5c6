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

# The tree is laid out by clang-format 14; other versions ask for other layouts of the same
# code (clang-format 19 wants `struct stat info {};` where 14 wants `struct stat info{};`), so
# the layout is checked with that version only. CLANG_FORMAT names another binary of it.
wanted=14
version_of() { "$1" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p'; }
clang_format=""
for candidate in ${CLANG_FORMAT:-} clang-format-$wanted clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 && [ "$(version_of "$candidate")" = "$wanted" ]; then
        clang_format=$candidate
        break
    fi
done
if [ -z "$clang_format" ]; then
    present=$(command -v clang-format >/dev/null 2>&1 && clang-format --version | sed -n 's/.*clang-format version \([^ ]*\).*/\1/p')
    echo "layout not checked here: clang-format $wanted, which the tree is formatted with, is absent (present: ${present:-none})"
    exit 0
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$clang_format" --dry-run -Werror
