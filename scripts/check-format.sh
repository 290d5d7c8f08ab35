#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format 14 makes of it under
# the repository's .clang-format, and names the files and the command that formats them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
format=clang-format-14
if ! command -v "$format" >/dev/null; then
    echo "$format is missing: scripts/install-deps.sh installs it." >&2
    exit 1
fi

# The committed files, or every C++ file outside the build trees when this is no checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp' '*.c')
else
    mapfile -d '' files < <(find . \( -path ./build -o -path ./out \) -prune -o \
        -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)
fi

unformatted=()
for file in "${files[@]}"; do
    if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "Not formatted (fix with: $format -i ${unformatted[*]}):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
