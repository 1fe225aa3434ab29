#pragma once

// What the kitchen walks do alike: waiting until the board has caught up with its shop.

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtTest/QTest>

#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/kds_order_events.h"
#include "app/presentation/features/kds/screens/kds_home_screen.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {

// Waits until `screen`'s kitchen has heard every message the step's shop published on the order
// topic before now, and its order holder has run what they asked for
// (the reloads and merges an arrival or a serve started); false after `ms`. The shop sends its
// messages in order on one connection: a mark published after them (a setting change of an
// employee no kitchen has, which the board ignores) is heard after them.
inline bool kitchenCaughtUp(zelmora::KDSHomeScreen* screen, int ms = 10000) {
  static int marks = 0;
  const QString mark = QStringLiteral("walk-mark-%1").arg(++marks);
  bool heard = false;
  const QMetaObject::Connection listening = QObject::connect(
      screen->events(), &zelmora::KdsOrderEventMixin::messageHandled,
      [&](const QByteArray& payload) { heard |= payload.contains(mark.toUtf8()); });
  const bool published = shopControl(qEnvironmentVariable("ZELMORA_E2E_SHOP_STATE"),
                                     {QStringLiteral("--publish"), QStringLiteral("kitchen-event"),
                                      QStringLiteral("setting"), QStringLiteral("--employee"), mark,
                                      QStringLiteral("--setting"),
                                      QStringLiteral("appearance={\"fontSize\":\"medium\"}")}) == 0;
  const bool caughtUp =
      published && QTest::qWaitFor([&] { return heard && screen->orders()->isIdle(); }, ms);
  QObject::disconnect(listening);
  return caughtUp;
}

}  // namespace zelmora_e2e
