#pragma once

// Steps the table walks share: "Table Management" opened from the home header.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/table/table_screen.h"
#include "app/presentation/routes/route_names.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {

// The cashier taps the header's tables entry; the table screen once it shows, else null (with a
// failure).
inline zelmora::TableScreen* openTableManagement(ProgramWindow& program,
                                                 zelmora_test::ScopedThrottleClock& throttle) {
  using namespace zelmora;
  auto* header = program.window().findChild<HomeProductHeader*>();
  EXPECT_NE(header, nullptr);
  if (!header) return nullptr;
  tap(throttle, header->tablesItem()->tapArea());
  EXPECT_TRUE(program.waitForRoute(RouteName::table, 10000)) << program.topRoute().toStdString();
  TableScreen* screen = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<TableScreen*>();
        return screen && screen->isVisible();
      },
      10000);
  EXPECT_TRUE(shown) << "the table screen";
  return shown ? screen : nullptr;
}

}  // namespace zelmora_e2e
