#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it with the
# repository's .clang-format, and names the files. The version is pinned: other
# clang-format versions format some constructs differently.
#
#   scripts/check-format.sh          check every tracked C++ file
#   scripts/check-format.sh --fix    reformat them in place
#   scripts/check-format.sh FILE...  check only these files
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${CLANG_FORMAT:-clang-format-16}"
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (apt-get install clang-format-16)" >&2
  exit 1
fi

mode=(--dry-run --Werror)
if [[ "${1:-}" == "--fix" ]]; then
  mode=(-i)
  shift
fi

files=()
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
fi
[[ ${#files[@]} -gt 0 ]] || exit 0

if printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$clang_format" --style=file "${mode[@]}"; then
  exit 0
fi
echo "check-format: the files above are not formatted; run scripts/check-format.sh --fix" >&2
exit 1
