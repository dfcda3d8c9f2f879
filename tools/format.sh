#!/usr/bin/env bash
# Formats the C++ sources of the tree by .clang-format (make format), or with
# --check only reports those that differ from it and fails then (the CTest
# test FormatCheck). The sources are the *.cpp and *.h files git knows of,
# tracked or new and not ignored, so build folders are never touched.
#
#   tools/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-14}
command -v "$clang_format" >/dev/null || { echo "format: $clang_format is missing (tools/setup.sh installs it)"; exit 1; }

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
[[ ${#files[@]} -gt 0 ]] || { echo "format: no C++ sources found (not a git checkout?)"; exit 1; }
# Files deleted from the work tree but not yet from the index are skipped.
existing=()
for file in "${files[@]}"; do [[ -f $file ]] && existing+=("$file"); done

if [[ ${1:-} == --check ]]; then
  "$clang_format" --style=file --dry-run -Werror "${existing[@]}" || {
    echo "format: the files named above differ from .clang-format; make format formats them"
    exit 1
  }
else
  "$clang_format" --style=file -i "${existing[@]}"
fi
