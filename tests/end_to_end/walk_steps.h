#pragma once

// Steps the order walks share: a sample shop of a walk's own, the manager's PIN and the order
// detail standing in over "/home" with its actions.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <string>
#include <vector>

#include "app/common/di/service_locator.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/routes/app_navigate.h"
#include "tests/end_to_end/program_end_to_end.h"

namespace zelmora_e2e {

// A sample shop of the suite's own, for walks that change orders the other walks read. Only the
// parent starts it; the steps run as programs of their own against it.
class OwnShopWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (processEnvironment.isStep) return;
    shop = new SampleShopProgram;
    shopReady = shop->waitReady();
  }
  static void TearDownTestSuite() {
    delete shop;
    shop = nullptr;
  }
  // Why the shop is not there, for the parent's first assertion.
  static std::string shopNotStarted() {
    return "the sample shop did not start on " + kBaseUrl.toStdString() + ":\n" +
           (shop ? shop->output().toStdString() : std::string());
  }

  static inline SampleShopProgram* shop = nullptr;
  static inline bool shopReady = false;
};

// The manager types the PIN into the popup that asks for it; what went wrong, empty when the
// popup took it.
inline std::string managerTypesThePin(zelmora_test::ScopedThrottleClock& throttle) {
  QWidget* popup = nullptr;
  if (!QTest::qWaitFor([&] { return (popup = shownWidget(QStringLiteral("verifyPasswordPopup"))); },
                       10000))
    return "no PIN popup";
  auto* pin = popup->findChild<QLineEdit*>(QStringLiteral("pinInput"));
  if (!pin) return "no PIN input";
  pin->setFocus();
  QTest::keyClicks(pin, QStringLiteral("111111"));
  throttle.clock->advance(std::chrono::seconds(1));  // a person's pause: no throttle drops it
  QTest::keyClick(pin, Qt::Key_Return);
  if (!QTest::qWaitFor([] { return !shownWidget(QStringLiteral("verifyPasswordPopup")); }, 10000))
    return "the popup stayed";
  return {};
}

// The order detail stands in as a page over "/home"; the screen the actions act on.
inline zelmora::ScreenBase* openOrderDetailStandIn() {
  auto* host = new zelmora::ScreenBase;
  host->setObjectName(QStringLiteral("orderDetailStandIn"));
  zelmora::AppNavigate::rootNavigator()->open(std::make_unique<zelmora::Route>(
      zelmora::RouteSettings{QStringLiteral("orderDetailStandIn")}, [host] { return host; }));
  return host;
}

// The actions over `detail` with the session's holders from the program's locator, each refresh
// landing in `refreshes`.
inline zelmora::PosOrderActionsDeps standInActionsDeps(
    std::shared_ptr<zelmora::PosOrderDetailBloc> detail, std::vector<bool>& refreshes) {
  auto& l = zelmora::ServiceLocator::instance();
  zelmora::PosOrderActionsDeps deps;
  deps.detail = std::move(detail);
  deps.user = l.get<zelmora::UserCubit>();
  deps.pinPrompt = l.get<zelmora::ManagerPinPrompt>();
  deps.setting = l.get<zelmora::SettingCubit>();
  deps.refreshOrders = [&refreshes](bool refresh) { refreshes.push_back(refresh); };
  return deps;
}

}  // namespace zelmora_e2e
