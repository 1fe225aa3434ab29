#pragma once

// The rig of the master-data page tests (materials, units, vendors): a shown window with the
// focus frame, the sheets and dialogs it opened closed at the end, taps on the painted rows'
// controls, the delete dialog's answer, and a shop without materials for pages that need none.

#include <QtCore/QPointer>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/presentation/features/inventory/common/screens/inventory_list_page.h"
#include "app/presentation/features/inventory/common/widgets/inventory_row_list.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/payment/payment_widget_rig.h"

namespace zelmora::inventory_page_test {

class NoMaterials final : public IngredientRepository {
 public:
  QCoro::Task<IngredientListModel> getIngredients(int, int, std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest) override {
    co_return true;
  }
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest) override {
    co_return true;
  }
  QCoro::Task<bool> deleteIngredient(QString) override { co_return true; }
  QCoro::Task<bool> isDuplicateSku(QString) override { co_return false; }
};

class InventoryPageRig : public payment_test::WidgetRig {
 public:
  explicit InventoryPageRig(Currency currency = Currency::usd) : WidgetRig(currency) {
    installFocusFrame(*qApp);
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
  }
  ~InventoryPageRig() {
    for (int i = 0; i < 3 && root->top() && root->top()->settings().name != u"payment"; ++i) {
      root->pop();
      flush();
    }
  }
  // Mounts the page and lets its first load run.
  template <class Page>
  Page* openPage(Page* page) {
    mount(page);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    return page;
  }
  // Lets a closing sheet or dialog go, and one that opens come in.
  void flush() { EXPECT_TRUE(zelmora_test::waitUntilSettled(root)); }
  void wait(int ms) { timers->advance(std::chrono::milliseconds(ms)); }
  // Types `text` over the search field's text (empty: clears it) and waits for it to settle.
  void search(InventoryListPage* page, const QString& text) {
    QLineEdit* input = page->search()->field()->input();
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    if (!text.isEmpty()) {
      // Committed as a keyboard's input method does: searches may be Vietnamese.
      QInputMethodEvent typed;
      typed.setCommitString(text);
      QApplication::sendEvent(input, &typed);
    }
    wait(InventoryListPage::kSearchWaitMs);
  }
  // Confirms (or cancels) the delete dialog shown now: the top route's, never one still fading
  // out, and only once it has come in.
  void answerDialog(bool confirm) {
    QPointer<ConfirmationButtonGroupWidget> buttons;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (buttons = onTop<ConfirmationButtonGroupWidget>()) != nullptr; }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilSettled(root));
    ASSERT_TRUE(buttons) << "the dialog closed by itself";
    click(confirm ? buttons->confirmButton() : buttons->cancelButton());
    flush();
  }
  // The widget holding the focus once it is inside the top route (a route that came in gives
  // the focus to its first control a turn later); none after 3 s.
  QWidget* focusInTop() const {
    QWidget* focused = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          focused = QApplication::focusWidget();
          QWidget* top = root->top() ? root->top()->widget() : nullptr;
          return focused && top && (focused == top || top->isAncestorOf(focused));
        },
        3000));
    return focused;
  }
  bool dialogShown() const { return onTop<ConfirmationButtonGroupWidget>() != nullptr; }
  // The phone's swipe actions of `row` opened with the menu key: their names, none when the row
  // does not open.
  static QStringList swipe(InventoryRowListView* list, int row) {
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Menu);
    QStringList names;
    if (RowActionPane* pane = list->swipePane(); pane && pane->isOpen())
      for (ButtonContainer* b : pane->buttons()) names << b->objectName();
    return names;
  }
  // A finger dragging `row` 40 % of its width towards its start.
  static void drag(InventoryRowListView* list, int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    const QPoint from(r.right() - r.width() / 10, r.center().y());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(list->viewport(), from - QPoint(r.width() * 2 / 10, 0));
    QTest::mouseMove(list->viewport(), from - QPoint(r.width() * 4 / 10, 0));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from - QPoint(r.width() * 4 / 10, 0));
  }
  // A pull down of the list by a finger, past the pull that refreshes.
  static void pullDown(QAbstractScrollArea* list) {
    const QPoint from(list->viewport()->width() / 2, 10);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(list->viewport(), from + QPoint(0, dy));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(0, 200));
  }
  // A tap on a row's control ("row": the row away from its controls).
  void tapControl(InventoryRowListView* list, int row, const QString& control) {
    QRect box = list->controlRect(row, control);
    if (control == InventoryRowControl::row) box = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(box.isValid()) << control.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    throttle.clock->advance(std::chrono::milliseconds(300));
  }
  // Replaces the field's text with `text`, committed as a keyboard's input method does (the
  // names are Vietnamese).
  static void typeCommitted(SingleTextField* field, const QString& text) {
    QWidget* input = field->inputWidget();
    input->setFocus();
    if (QLineEdit* line = field->input()) {
      line->selectAll();
      QTest::keyClick(line, Qt::Key_Backspace);
    } else if (QPlainTextEdit* lines = field->multiLineInput()) {
      lines->selectAll();
      QTest::keyClick(lines, Qt::Key_Backspace);
    }
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(input, &typed);
  }
  // The message under a field, "" when none shows.
  static QString errorOf(SingleTextField* field) {
    ThemedLabel* line = field->frame()->errorLine();
    return line->isVisibleTo(field) ? line->text() : QString();
  }
  // The texts below 4.5:1 (3:1 when large) on the face of the sheet or popup holding `inside`:
  // the page under its barrier is dimmed on purpose and is not read.
  static QStringList lowContrastOnSheet(QWidget* inside) {
    QWidget* face = inside;
    while (face && face->objectName() != u"sheet" && face->objectName() != u"popupDialog")
      face = face->parentWidget();
    EXPECT_NE(face, nullptr);
    return face ? payment_test::lowContrastTexts(face) : QStringList{QStringLiteral("no sheet")};
  }
  // The sheet of type T once it has slid in, in the top route: a sheet that closed before stays
  // a child until its exit ends, later on a loaded machine. None after 3 s, or when it closed
  // while coming in.
  template <class T>
  T* sheet() {
    QPointer<T> found;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (found = onTop<T>()) != nullptr; }, 3000));
    if (found) EXPECT_TRUE(zelmora_test::waitUntilSettled(root));
    return found.data();
  }
  template <class T>
  T* onTop() const {
    const Route* top = root->top();
    QWidget* widget = top ? top->widget() : nullptr;
    if (!widget) return nullptr;
    if (auto* itself = dynamic_cast<T*>(widget)) return itself;
    return widget->findChild<T*>();
  }
  // True once no widget of type T is left under the root; false after 3 s.
  template <class T>
  bool gone() {
    return QTest::qWaitFor(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return root->findChild<T*>() == nullptr;
        },
        3000);
  }
};

}  // namespace zelmora::inventory_page_test
