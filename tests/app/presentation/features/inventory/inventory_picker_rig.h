#pragma once

// A window for the inventory pickers: the sheets' search wait on virtual time, the sheet they
// open found in the window, and the labels of its rows.

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <vector>

#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/kit/modal_frames.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"

namespace zelmora::inventory_test {

template <class Sheet>
struct PickerRig : payment_test::WidgetRig {
  PickerRig() {
    InventoryModal::setSearchTimers(timers);
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
  }
  ~PickerRig() {
    InventoryModal::setSearchTimers(nullptr);
    for (int i = 0; i < 3 && sheet(); ++i) {
      root->pop();
      flush();
    }
  }
  // The top route's sheet, never one still sliding out.
  Sheet* sheet() const {
    const Route* top = root->top();
    QWidget* widget = top ? top->widget() : nullptr;
    return widget ? widget->findChild<Sheet*>() : nullptr;
  }
  // Waits for the sheet to slide in and take its first focus.
  Sheet* waitForSheet() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet() && sheet()->isVisible(); }, 3000));
    EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return sheet();
  }
  void flush() { EXPECT_TRUE(zelmora_test::waitUntilSettled(root)); }
  QStringList shownLabels() const {
    QStringList labels;
    auto* model = sheet()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      labels << model->index(row).data(Qt::DisplayRole).toString();
    return labels;
  }
  void type(QLineEdit* input, const QString& text) {
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
  }
  std::vector<QVariant> changes;
};

}  // namespace zelmora::inventory_test
