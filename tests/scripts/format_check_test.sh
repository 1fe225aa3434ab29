#!/usr/bin/env bash
# The format check over a small checkout: formatted sources pass, a line made too long fails
# and is named, and outside a checkout the check skips.
# Usage: format_check_test.sh SOURCE_ROOT
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/tests/scripts" "$tree/app"
cp "$src/.clang-format" "$tree/"
cp "$src/scripts/format" "$tree/scripts/"
cp "$src/tests/scripts/format_check.sh" "$tree/tests/scripts/"
printf '#pragma once\n\nint answer();\n' >"$tree/app/a.h"
check() { bash "$tree/tests/scripts/format_check.sh" "$tree" >"$work/out" 2>&1; }

if check; then
  echo "FAIL: outside a checkout the check must skip, not pass"
  exit 1
elif [ $? -ne 77 ]; then
  echo "FAIL: outside a checkout the check must skip (77)"; cat "$work/out"; exit 1
fi

git -C "$tree" init -q
git -C "$tree" add -A
check || { echo "FAIL: a formatted tree failed"; cat "$work/out"; exit 1; }

long="int answer() { return 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18; }"
printf '%s\n' "$long" >"$tree/app/a.cpp"
git -C "$tree" add app/a.cpp
if check; then
  echo "FAIL: a line over the column limit passed"
  exit 1
fi
grep -q "app/a.cpp" "$work/out" || { echo "FAIL: the report does not name the file"; cat "$work/out"; exit 1; }
echo "format check: ok"
