#!/usr/bin/env bash
# Configures a scratch product build (no tests) whose receipt capture library is missing: the
# configure must stop with the message that names scripts/setup, and leave nothing to build.
# Usage: configure_needs_capture_test.sh SOURCE_ROOT
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/no-capture"

status=0
CCACHE_DISABLE=1 cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DZELMORA_BUILD_TESTS=OFF -DZELMORA_BUILD_BENCH=OFF \
  -DZELMORA_CAPTURE_DIR="$work/no-capture" >"$work/out.txt" 2>&1 || status=$?
cat "$work/out.txt"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
[ "$status" -ne 0 ] || fail "the configure without the capture library succeeded"
# CMake wraps long messages: join the lines before matching.
text="$(tr -s ' \n' ' ' <"$work/out.txt")"
for want in "html2canvas 1.4.1 is missing" "run scripts/setup" "prints no customer receipt"; do
  grep -qF -- "$want" <<<"$text" || fail "the message lacks: $want"
done
[ ! -e "$work/build/build.ninja" ] || fail "a build was generated (build.ninja exists)"
[ "$failures" -eq 0 ] && echo "PASS" || exit 1
