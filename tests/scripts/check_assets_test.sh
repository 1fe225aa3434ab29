#!/usr/bin/env bash
# Runs the asset check over small trees: a tree whose named assets exist passes; a missing
# icon fails with the file that names it and the asset.
# Usage: check_assets_test.sh PATH_TO_CHECK_ASSETS
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

t="$work/tree"
mkdir -p "$t/app/assets/icons" "$t/app/presentation" "$t/app/data"
touch "$t/app/assets/icons/eye.svg"
printf '%s\n' 'const QString kEye = u"assets/icons/eye.svg"_s;' >"$t/app/presentation/a.cpp"
printf '%s\n' '// "assets are drawn for this project" is prose, not a path' >"$t/app/data/b.h"
bash "$check" "$t" || { echo "clean tree refused"; exit 1; }

printf '%s\n' 'inline const char* kCash = "assets/icons/ic_cash.svg";' >"$t/app/data/c.h"
if out="$(bash "$check" "$t")"; then
  echo "missing icon not reported"
  exit 1
fi
[ "$out" = "app/data/c.h: assets/icons/ic_cash.svg" ] || { echo "unexpected report: $out"; exit 1; }
echo "ok"
