#!/usr/bin/env bash
# Fails when a tracked source is not formatted. Outside a git checkout (a source archive) there
# is no file list to check: skipped (exit 77).
# Usage: format_check.sh SOURCE_ROOT
set -euo pipefail
root="$1"
if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format.check: not a git checkout, skipped"
  exit 77
fi
exec bash "$root/scripts/format" --check
