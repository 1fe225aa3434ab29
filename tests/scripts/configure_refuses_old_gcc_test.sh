#!/usr/bin/env bash
# Configures a scratch build of the tree with g++ 12: the configure must stop with the message
# that names the coroutine fault and the presets, and leave nothing to build.
# Usage: configure_refuses_old_gcc_test.sh SOURCE_ROOT
set -euo pipefail
src="$1"
gxx="$(command -v g++-12 || true)"
gcc="$(command -v gcc-12 || true)"
if [ -z "$gxx" ] || [ -z "$gcc" ]; then
  echo "FAIL: g++-12 not found: run scripts/setup"
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
CCACHE_DISABLE=1 cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$gxx" \
  -DCMAKE_C_COMPILER="$gcc" >"$work/out.txt" 2>&1 || status=$?
cat "$work/out.txt"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
[ "$status" -ne 0 ] || fail "the configure with g++ 12 succeeded"
# CMake wraps long messages: join the lines before matching.
text="$(tr -s ' \n' ' ' <"$work/out.txt")"
for want in "miscompiles coroutines" "aggregate built inside a co_await statement twice" \
  "Configure with a preset" "clang++-14" "cmake --preset default"; do
  grep -qF -- "$want" <<<"$text" || fail "the message lacks: $want"
done
[ ! -e "$work/build/build.ninja" ] || fail "a build was generated (build.ninja exists)"
if find "$work/build" -name '*.o' | grep -q .; then fail "objects were built"; fi
[ "$failures" -eq 0 ] && echo "PASS" || exit 1
