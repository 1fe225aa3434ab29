#pragma once

// What the walks through the stock requests do alike: a request read back from the shop, one
// opened from the request list, the confirm sheet, the editor and its party pickers.

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/data/repositories/inventory/request_inbound_repository.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_dropdown.h"
#include "app/presentation/features/inventory/inbound/screens/inventory_inbound_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"
#include "app/presentation/features/inventory/inbound/widgets/request_inbound_item_widget.h"
#include "app/presentation/features/inventory/shell/screens/inventory_root_screen.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "tests/end_to_end/program_rig.h"

namespace zelmora_e2e {

// The request of `id` as the sample shop holds it.
inline zelmora::RequestTransactionDetailModel storedRequest(const QString& id) {
  auto repository = zelmora::ServiceLocator::instance().get<zelmora::RequestInboundRepository>();
  return QCoro::waitFor(repository->getRequestTransactionDetail(id));
}

// The search narrowed to `code`, its row opened with Return; `detail` once it has loaded.
inline void openRequest(zelmora::InventoryInboundScreen* screen, const QString& code,
                        zelmora::RequestInboundDetailScreen*& detail) {
  auto* input = screen->header()->search()->field()->input();
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  QTest::keyClicks(input, code);
  auto* list = screen->list();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto& rows = *list->rows()->rows();
        return rows.size() == 1 && rows.front().code == code;
      },
      10000))
      << code.toStdString() << " rows " << list->model()->rowCount();
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* top = inventoryNavigator()->top();
        detail = top ? qobject_cast<zelmora::RequestInboundDetailScreen*>(top->widget()) : nullptr;
        return detail && !detail->statusBadge()->text().isEmpty();
      },
      10000))
      << code.toStdString();
  EXPECT_EQ(detail->appBar()->titleLabel()->fullText(), code);
}

inline zelmora::confirm_quantity::ConfirmQuantityBottomSheet* shownConfirmSheet() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* sheet = qobject_cast<zelmora::confirm_quantity::ConfirmQuantityBottomSheet*>(w);
        sheet && sheet->isVisible())
      return sheet;
  return nullptr;
}

// `text` typed over what the field held.
inline void retype(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

// The editor on top of the section's pages once its pickers have their lists.
inline zelmora::RequestInboundModifyScreen* shownEditor() {
  auto* top = inventoryNavigator()->top();
  auto* editor = top ? qobject_cast<zelmora::RequestInboundModifyScreen*>(top->widget()) : nullptr;
  return editor && editor->sourceField() && editor->sourceField()->dropdown()->button()->count() > 0
             ? editor
             : nullptr;
}

// `id` picked in the sheet a tap on `field` opens; back once the sheet is gone.
inline void pickParty(zelmora_test::ScopedThrottleClock& throttle,
                      zelmora::VendorWarehouseDropdown* field, const QString& id) {
  tap(throttle, field->dropdown()->button());
  zelmora::SelectVendorAndWarehouseBottomContent* found = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::allWidgets())
          if (auto* content = qobject_cast<zelmora::SelectVendorAndWarehouseBottomContent*>(w);
              content && content->isVisible() && content->model()->rowCount() > 0)
            found = content;
        return found != nullptr;
      },
      10000))
      << id.toStdString();
  const QPointer<zelmora::SelectVendorAndWarehouseBottomContent> sheet = found;
  int row = -1;
  for (std::size_t r = 0; r < sheet->model()->rows()->size(); ++r)
    if (const auto& entry = sheet->model()->rows()->at(r); !entry.isTitle && entry.entry.id == id)
      row = static_cast<int>(r);
  ASSERT_GE(row, 0) << id.toStdString();
  sheet->choose(row);
  // The closing sheet stays a child until it is deleted: the next pick must not find it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));
}

}  // namespace zelmora_e2e
