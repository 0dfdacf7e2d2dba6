#!/usr/bin/env bash
# Checks the C++ sources against .clang-format (Debian's clang-format 14;
# other versions break some lines differently).
#
#   scripts/check-format.sh [BASE]   the lines changed since commit BASE
#                                    (default HEAD: the uncommitted change),
#                                    through git clang-format
#   scripts/check-format.sh --all    every tracked source file
#
# Prints what clang-format would change and exits 1 when anything is not
# formatted, 0 when all is, 2 when it cannot check.
set -euo pipefail
cd "$(dirname "$0")/.."

extensions=cpp,h,inl
for tool in clang-format git-clang-format; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-format: $tool is missing (Debian package clang-format)" >&2
    exit 2
  fi
done

if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.inl')
  formatted=$(mktemp)
  trap 'rm -f "$formatted"' EXIT
  status=0
  changed=0
  for f in "${files[@]}"; do
    # .inl files are C++ headers to clang-format.
    name=$f
    [[ $f == *.inl ]] && name=${f%.inl}.h
    if ! clang-format --style=file --assume-filename="$name" <"$f" >"$formatted"; then
      echo "check-format: clang-format failed on $f" >&2
      exit 2
    fi
    lines=$(diff "$f" "$formatted" | grep -c '^<' || true)
    if [ "$lines" -gt 0 ]; then
      echo "$f: $lines lines not formatted"
      changed=$((changed + lines))
      status=1
    fi
  done
  echo "check-format: $changed lines in ${#files[@]} files would change"
  exit "$status"
fi

base=${1:-HEAD}
if ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
  echo "check-format: $base is not a commit" >&2
  exit 2
fi
# git clang-format formats only the lines that differ from BASE; with
# --diff it changes nothing and prints what it would change.  (Version 14
# exits 0 either way; later ones exit 1 when there is a difference.)
set +e
out=$(git clang-format --style=file --extensions "$extensions" --diff "$base" -- 2>&1)
status=$?
set -e
case $out in
  "no modified files to format" | "clang-format did not modify any files")
    echo "check-format: the lines changed since $base are formatted"
    exit 0 ;;
  diff\ *)
    printf '%s\n' "$out"
    echo "check-format: lines changed since $base are not formatted (the diff above)"
    exit 1 ;;
esac
printf '%s\n' "$out" >&2
echo "check-format: git clang-format failed (exit $status)" >&2
exit 2
