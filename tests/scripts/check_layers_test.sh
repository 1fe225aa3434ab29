#!/usr/bin/env bash
# Runs the layering check over small trees, with feature pairs of their own: a clean one
# passes, and each planted violation fails with its file, line and reason.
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

# The feature pairs the planted trees allow: alpha may include beta, not the other way round.
pairs="$work/pairs"
printf '%s\n' '# from to' '' 'alpha beta  # alpha is built of beta' >"$pairs"

# Everything the rules allow, including look-alikes of forbidden includes.
clean_tree() {
  local t="$1"
  put "$t" app/common/json/codec.h '#pragma once' '#include <QtCore/QString>' '#include <QLabelish>'
  put "$t" app/common/utils/text.cpp '#include "app/common/json/codec.h"' \
    '// #include <QWidget>  (a comment, not an include)' '#include "../json/codec.h"'
  put "$t" app/common/di/injection.cpp '#include "app/data/models/shop.h"' \
    '#include "app/env/env.h"'
  put "$t" app/common/di/api_module.h '#pragma once'
  put "$t" app/common/dio/dio_client.h '#pragma once'
  put "$t" app/data/models/shop.h '#pragma once' '#include "app/common/json/codec.h"' \
    '#include "app/common/dio/dio_client.h"'
  put "$t" app/env/env.h '#pragma once' '#include "app/data/models/shop.h"'
  put "$t" app/presentation/home/home_screen.cpp '#include <QtWidgets/QWidget>' '#include <QLabel>' \
    '#include "app/data/models/shop.h"' '#include "app/env/env.h"'
  put "$t" app/presentation/home/home_screen.h '#pragma once' '#include <QWidget>'
  # The layers of the presentation: each includes what lies below it.
  put "$t" app/presentation/theme/scale.h '#pragma once'
  put "$t" app/presentation/kit/features/feature_list.h '#pragma once'
  put "$t" app/presentation/kit/buttons.h '#pragma once' '#include "app/presentation/theme/scale.h"' \
    '#include "features/feature_list.h"' '#include "app/presentation/featuresque/x.h"'
  put "$t" app/presentation/widgets/dialogs/popup.cpp '#include "app/presentation/kit/buttons.h"' \
    '#include "app/presentation/common/cart/cart_bloc.h"'
  put "$t" app/presentation/common/cart/cart_bloc.h '#pragma once' '#include "app/data/models/shop.h"'
  put "$t" app/presentation/mixins/error_handler.h '#pragma once' \
    '#include "app/presentation/common/cart/cart_bloc.h"'
  put "$t" app/presentation/routes/routes.h '#pragma once' '#include "app/presentation/kit/buttons.h"'
  put "$t" app/presentation/routes/feature_routes.cpp '#include "app/presentation/routes/routes.h"' \
    '#include "app/presentation/features/alpha/alpha_routes.h"'
  put "$t" app/presentation/app/app_entry.h '#pragma once' '#include "app/presentation/routes/routes.h"'
  put "$t" app/presentation/app/app_entry.cpp '#include "app/presentation/app/app_entry.h"' \
    '#include "app/presentation/features/beta/beta_routes.h"'
  put "$t" app/presentation/features/alpha/alpha_routes.h '#pragma once' \
    '#include "app/presentation/routes/routes.h"'
  put "$t" app/presentation/features/alpha/bloc/alpha_bloc.h '#pragma once' \
    '#include "app/presentation/common/cart/cart_bloc.h"' '#include "app/presentation/mixins/error_handler.h"'
  put "$t" app/presentation/features/alpha/beta/not_the_feature.h '#pragma once'
  put "$t" app/presentation/features/alpha/widgets/alpha_card.h '#pragma once' \
    '#include "../bloc/alpha_bloc.h"' '#include "app/presentation/features/alpha/beta/not_the_feature.h"' \
    '#include "app/presentation/features/beta/widgets/beta_card.h"'
  put "$t" app/presentation/features/beta/beta_routes.h '#pragma once'
  put "$t" app/presentation/features/gamma/gamma_sheet.h '#pragma once' \
    '#include "app/presentation/widgets/dialogs/popup.h"'
  put "$t" app/presentation/widgets/dialogs/popup.h '#pragma once'
  put "$t" app/presentation/features/beta/widgets/beta_card.h '#pragma once' \
    '#include "app/presentation/kit/buttons.h"'
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tree="$work/clean"
clean_tree "$tree"
if ! out="$(bash "$check" "$tree" "$widgets" "$pairs" 2>&1)"; then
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
  'app/data/datasources/remote/client.cpp|#include "app/common/di/service_locator.h"|app/data/datasources/remote/client.cpp:2: app/data includes "app/common/di/service_locator.h" from the composition root'
  'app/data/repositories/repo.h|#include "../../common/di/api_module.h"|app/data/repositories/repo.h:2: app/data includes "../../common/di/api_module.h" from the composition root'
  'app/presentation/kit/dialogs.cpp|#include "app/presentation/features/alpha/widgets/alpha_card.h"|app/presentation/kit/dialogs.cpp:2: app/presentation/kit includes "app/presentation/features/alpha/widgets/alpha_card.h" (features, routes and app sit above it)'
  'app/presentation/theme/theme.h|#include "app/presentation/routes/routes.h"|app/presentation/theme/theme.h:2: app/presentation/theme includes "app/presentation/routes/routes.h"'
  'app/presentation/widgets/sheets/sheet.cpp|#include "app/presentation/app/app_entry.h"|app/presentation/widgets/sheets/sheet.cpp:2: app/presentation/widgets includes "app/presentation/app/app_entry.h"'
  'app/presentation/common/order/order_bloc.cpp|#include "../../features/alpha/bloc/alpha_bloc.h"|app/presentation/common/order/order_bloc.cpp:2: app/presentation/common includes "../../features/alpha/bloc/alpha_bloc.h"'
  'app/presentation/mixins/retry.h|#include <app/presentation/features/beta/beta_routes.h>|app/presentation/mixins/retry.h:2: app/presentation/mixins includes "app/presentation/features/beta/beta_routes.h"'
  'app/presentation/routes/route_names.h|#include "app/presentation/features/alpha/alpha_routes.h"|app/presentation/routes/route_names.h:2: header of app/presentation/routes includes the feature header "app/presentation/features/alpha/alpha_routes.h" (only its sources may)'
  'app/presentation/app/app_root.h|#include "app/presentation/features/beta/beta_routes.h"|app/presentation/app/app_root.h:2: header of app/presentation/app includes the feature header'
  'app/presentation/features/beta/widgets/beta_list.cpp|#include "app/presentation/features/alpha/widgets/alpha_card.h"|app/presentation/features/beta/widgets/beta_list.cpp:2: feature beta includes feature alpha ("app/presentation/features/alpha/widgets/alpha_card.h"), not an allowed pair'
  'app/presentation/features/alpha/screens/deep/alpha_page.cpp|#include "../../../gamma/gamma_sheet.h"|app/presentation/features/alpha/screens/deep/alpha_page.cpp:2: feature alpha includes feature gamma ("../../../gamma/gamma_sheet.h"), not an allowed pair'
)
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$row"
  n=$((n + 1))
  tree="$work/case$n"
  clean_tree "$tree"
  put "$tree" "$file" '#pragma once' "$include"
  if out="$(bash "$check" "$tree" "$widgets" "$pairs" 2>&1)"; then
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
