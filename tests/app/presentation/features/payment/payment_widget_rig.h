#pragma once

// A page in an active 1280 x 800 window for the payment inputs, the shop's settings (currency
// and tip percentages) and a virtual clock for their animations and the tap throttle.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::payment_test {

class WidgetRig {
 public:
  explicit WidgetRig(Currency currency = Currency::usd, std::vector<int> tipOptions = {}) {
    utils.currency_ = currency;
    PaymentSetting payment;
    payment.tipOptions = std::move(tipOptions);
    setting = std::make_shared<SettingCubit>(
        SettingCubitDeps{}, SettingState{.currency = currency, .paymentSetting = payment});
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("payment")}, [this] {
      page = new QWidget;
      page->setObjectName(QStringLiteral("page"));
      column = new QVBoxLayout(page);
      return page;
    }));
  }
  ~WidgetRig() {
    delete root;
    setting->close();
  }
  WidgetRig(const WidgetRig&) = delete;
  WidgetRig& operator=(const WidgetRig&) = delete;

  // Shows `widget` on the page of an active window.
  template <class W>
  W* mount(W* widget) {
    return zelmora_test::mountOnActiveWindow(column, root, widget);
  }

  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    throttle.clock->advance(std::chrono::milliseconds(300));
  }

  // Runs every animation to its end and lays out what changed.
  void settle() {
    timers->advance(std::chrono::milliseconds(1000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }

  static QString focusName() {
    QWidget* w = QApplication::focusWidget();
    if (!w) return QStringLiteral("(none)");
    // Inputs are named "input" inside their field: name them by the field.
    if (w->objectName() == QStringLiteral("input") && w->parentWidget() &&
        w->parentWidget()->parentWidget())
      return w->parentWidget()->parentWidget()->objectName();
    return w->objectName();
  }

  // The names focus visits from `first`, one per Tab.
  static QStringList tabWalk(QWidget* first, int tabs) {
    first->setFocus(Qt::TabFocusReason);
    QStringList names{focusName()};
    for (int i = 0; i < tabs; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      names << focusName();
    }
    return names;
  }

  // A picture of the window under build/default/bin/screenshots.
  void screenshot(const QString& name) {
    settle();
    // The window runs its queued calls (a scroll bar shown or hidden, a first focus) before it
    // paints: so does the picture, then it lays out what they changed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u'/' + name));
  }

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<SettingCubit> setting;
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
};

// The messages of the toasts shown over `root` now, newest first.
inline std::vector<QString> toastTextsOf(QWidget* root) {
  std::vector<QString> texts;
  for (ToastWidget* t : ToastHost::of(root)->toasts())
    texts.push_back(t->messageLabel()->fullText());
  return texts;
}

inline QStringList lowContrastTexts(QWidget* root) {
  return cart_view_test::lowContrastTexts(root);
}

}  // namespace zelmora::payment_test
