#!/usr/bin/env bash
# Runs the layering check over small trees: a clean one passes, and each planted violation
# fails with its file, line and reason.
# Usage: check_layers_test.sh PATH_TO_CHECK_LAYERS
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A stand-in for Qt's Widgets header folder: class headers and a lower-case one.
widgets="$work/QtWidgets"
mkdir -p "$widgets"
touch "$widgets/QWidget" "$widgets/QLabel" "$widgets/QApplication" "$widgets/qwidget.h"

put() {  # put TREE PATH LINE...
  local tree="$1" path="$2"
  shift 2
  mkdir -p "$(dirname "$tree/$path")"
  printf '%s\n' "$@" >"$tree/$path"
}

# Everything the rules allow, including look-alikes of forbidden includes.
clean_tree() {
  local t="$1"
  put "$t" app/common/json/codec.h '#pragma once' '#include <QtCore/QString>' '#include <QLabelish>'
  put "$t" app/common/utils/text.cpp '#include "app/common/json/codec.h"' \
    '// #include <QWidget>  (a comment, not an include)' '#include "../json/codec.h"'
  put "$t" app/common/di/injection.cpp '#include "app/data/models/shop.h"' \
    '#include "app/env/env.h"'
  put "$t" app/data/models/shop.h '#pragma once' '#include "app/common/json/codec.h"'
  put "$t" app/env/env.h '#pragma once' '#include "app/data/models/shop.h"'
  put "$t" app/presentation/home/home_screen.cpp '#include <QtWidgets/QWidget>' '#include <QLabel>' \
    '#include "app/data/models/shop.h"' '#include "app/env/env.h"'
  put "$t" app/presentation/home/home_screen.h '#pragma once' '#include <QWidget>'
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tree="$work/clean"
clean_tree "$tree"
if ! out="$(bash "$check" "$tree" "$widgets" 2>&1)"; then
  fail "clean tree reported: $out"
fi

# file | its include line | the report expected (file:line: reason)
cases=(
  'app/common/utils/format.cpp|#include <QtWidgets/QLabel>|app/common/utils/format.cpp:2: Qt Widgets header <QtWidgets/QLabel>'
  'app/data/models/order.h|#include <QWidget>|app/data/models/order.h:2: Qt Widgets header <QWidget>'
  'app/env/env.cpp|  #  include <qwidget.h>|app/env/env.cpp:2: Qt Widgets header <qwidget.h>'
  'app/main_entry.cpp|#include <QApplication>|app/main_entry.cpp:2: Qt Widgets header <QApplication>'
  'app/data/repositories/repo.cpp|#include "app/presentation/home/home_screen.h"|app/data/repositories/repo.cpp:2: presentation header'
  'app/common/network/api.cpp|#include "../../presentation/home/home_screen.h"|app/common/network/api.cpp:2: presentation header'
  'app/common/di/injection.h|#include "app/presentation/home/home_screen.h"|app/common/di/injection.h:2: presentation header'
  'app/common/mqtt/client.cpp|#include "app/env/env.h"|app/common/mqtt/client.cpp:2: app/common includes "app/env/env.h"'
  'app/common/network/rest.h|#include "app/data/models/shop.h"|app/common/network/rest.h:2: app/common includes "app/data/models/shop.h"'
  'app/common/queue/queue.h|#include "app/common/../data/models/shop.h"|app/common/queue/queue.h:2: app/common includes'
  'app/common/wrappers/remote.h|#include "app/data/models/not_there_yet.h"|app/common/wrappers/remote.h:2: app/common includes'
  'app/common/bloc/cubit.h|#include <app/env/env.h>|app/common/bloc/cubit.h:2: app/common includes'
)
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$row"
  n=$((n + 1))
  tree="$work/case$n"
  clean_tree "$tree"
  put "$tree" "$file" '#pragma once' "$include"
  if out="$(bash "$check" "$tree" "$widgets" 2>&1)"; then
    fail "$file with '$include' passed"
  elif [[ "$out" != *"$expected"* ]]; then
    fail "$file with '$include': expected '$expected' in: $out"
  elif [[ "$out" != *"check_layers: 1 violation(s)"* ]]; then
    fail "$file with '$include': expected exactly one violation in: $out"
  fi
done

# Without the Widgets header list a bare <QLabel> would go unseen: the check refuses to run.
if out="$(bash "$check" "$work/clean" "$work/no-such-folder" 2>&1)"; then
  fail "ran without the Qt Widgets headers: $out"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures of $((n + 2)) layering cases failed"
  exit 1
fi
echo "all $((n + 2)) layering cases behave"
