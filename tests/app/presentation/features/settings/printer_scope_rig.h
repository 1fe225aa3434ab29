/*
 * Gives tests of the category and product scope a page in a live window and the means to drive it
 * like a user. A test fills the catalogue held by ScopeRig, mounts a widget into the page's
 * column, then clicks, types and waits; the widgets read their entries from that same catalogue.
 * Popups are looked up under the root navigator, so a widget has to be mounted before anything can
 * be clicked or waited for. The contrast check and the builders for catalogue entries work without
 * the rig.
 */
#pragma once

// The scope pieces of the station options on a root navigator of an active 1280 x 800 window,
// over a catalogue the test fills; popups open above the page.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

#include "app/presentation/features/settings/bloc/printer_scope.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::scope_test {

// A null id or name leaves the field as Category makes it, which is how a test builds an entry
// without one. Names are read as UTF-8 so that accented literals survive.
inline Category categoryOf(const char* id, const char* name, bool group = false) {
  Category c;
  if (id) c.id = QString::fromLatin1(id);
  if (name) c.name = QString::fromUtf8(name);
  c.type = group ? CategoryType::group : CategoryType::defaultType;
  return c;
}

inline Product productOf(const char* id, const char* name) {
  Product p;
  if (id) p.id = QString::fromLatin1(id);
  if (name) p.name = QString::fromUtf8(name);
  return p;
}

// Every shown label whose colour reads below 4.5:1 (3:1 from 18 px) on the light grey face.
inline QStringList lowContrastLabelsIn(QWidget* root) {
  QStringList low;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()) continue;
    QColor face = QColor::fromRgb(AppColors::fieldFill);
    // A label placed directly in a button is measured against that button's face; a label nested
    // deeper is still measured against the grey.
    if (auto* button = qobject_cast<ButtonContainer*>(label->parentWidget())) {
      if (button->options().disabled) continue;
      face = button->faceColor();
    }
    const double ratio =
        cart_view_test::contrastRatio(label->palette().color(QPalette::WindowText), face);
    // A label at 18 px with a ratio of 3.5 passes, the same ratio at 17 px is listed. A font sized
    // in points reports a pixel size of -1 and so gets the stricter limit.
    if (ratio < (label->font().pixelSize() >= 18 ? 3.0 : 4.5))
      low << label->objectName() + QStringLiteral(" '") + label->text() + QStringLiteral("' ") +
                 QString::number(ratio);
  }
  return low;
}

class FakeCatalogue final : public PrinterScopeCatalogue {
 public:
  // Built from cats on each call, so a change to cats shows at the next read, while products()
  // hands out one list until setProducts replaces it.
  SharedList<Category> categories() const override { return makeSharedList(cats); }
  std::vector<Category> defaultCategories() const override {
    std::vector<Category> out;
    for (const Category& c : cats)
      if (c.type != CategoryType::group) out.push_back(c);
    return out;
  }
  SharedList<Product> products() const override { return shownProducts; }
  void setProducts(std::vector<Product> items) { shownProducts = makeSharedList(std::move(items)); }

  std::vector<Category> cats;
  SharedList<Product> shownProducts = makeSharedList<Product>();
};

class ScopeRig {
 public:
  ScopeRig() {
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{QStringLiteral("options")}, [this] {
      page = new QWidget;
      page->setObjectName(QStringLiteral("page"));
      column = new QVBoxLayout(page);
      return page;
    }));
  }
  // The body runs before the members go, so the widgets die while the design scale, the throttle
  // clock and the catalogue still exist.
  ~ScopeRig() { delete root; }
  ScopeRig(const ScopeRig&) = delete;
  ScopeRig& operator=(const ScopeRig&) = delete;

  template <class W>
  W* mount(W* widget) {
    zelmora_test::mountOnActiveWindow(column, root, widget);
    column->addStretch(1);
    settle();
    return widget;
  }

  void settle() {
    // The first pass may leave layout requests posted; they are then delivered to every receiver,
    // and the last pass handles the resizes and paints they cause.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }

  void click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // QPoint(0, 0) counts as null, so a click asked for at the very corner lands in the centre.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    // Moves the throttle's clock on, so the next click is not dropped as a double tap.
    throttle.clock->advance(std::chrono::milliseconds(400));
    settle();
  }

  // The open popup once its entry has run; none when none is open.
  SelectScopePopup* popup() {
    for (auto* p : root->findChildren<SelectScopePopup*>())
      if (p->isVisible()) return p;
    return nullptr;
  }
  SelectScopePopup* waitForPopup() {
    // A popup that does not come in time is recorded as a failure without ending the test, and
    // null is returned; callers assert on the pointer before using it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup() != nullptr; }, 3000));
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    return popup();
  }
  bool waitPopupClosed() {
    // Waits for the popup object to be deleted, not just hidden.
    return QTest::qWaitFor([&] { return root->findChild<SelectScopePopup*>() == nullptr; }, 3000);
  }

  static void type(SelectScopePopup* popup, const QString& text) {
    QLineEdit* input = popup->search()->input();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    // Accented text comes from an input method, which hands in the composed text.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(input, &typed);
  }

  void screenshot(const QString& name) {
    EXPECT_TRUE(zelmora_test::waitUntilWindowSettled(root));
    settle();
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(root->grab(), folder + u'/' + name));
  }

  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
};

}  // namespace zelmora::scope_test
