// The units page over the shared holder and a scripted shop: the tabs and the device search,
// the painted rows with their controls, the delete and the form with their reloads, the last
// load winning, keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <deque>

#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inventory_read_error.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/data/repositories/inventory/unit_repository.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/unit/bloc/unit_detail_cubit.h"
#include "app/presentation/features/inventory/unit/screens/inventory_unit_screen.h"
#include "app/presentation/features/inventory/unit/widgets/unit_form_widget.h"
#include "app/presentation/features/inventory/unit/widgets/unit_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/inventory/inventory_page_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace unit_screen_test {

// The shop's units: every load answers the list as it is when the load ends (a gate holds it);
// deletes are recorded and take the unit away when accepted.
class ShopUnits final : public InventoryRepository, public UnitRepository {
 public:
  std::vector<UnitModel> units;
  std::deque<zelmora_test::CoroGate*> gates;
  int loads = 0;
  QStringList deletes;
  bool deleteAnswer = true;
  bool failLoads = false;  // a load raises as the repository does for a failed read

  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override { co_return {}; }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override { co_return {}; }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override {
    ++loads;
    if (failLoads) throw InventoryReadError("permission_denied");
    zelmora_test::CoroGate* gate = nullptr;
    if (!gates.empty()) {
      gate = gates.front();
      gates.pop_front();
    }
    std::vector<UnitModel> now = units;
    if (gate) co_await gate->wait();
    co_return now;
  }
  QCoro::Task<bool> createUnit(UnitModel) override { co_return true; }
  QCoro::Task<bool> updateUnit(UnitModel) override { co_return true; }
  QCoro::Task<bool> deleteUnit(QString id) override {
    deletes << id;
    if (deleteAnswer) std::erase_if(units, [&](const UnitModel& u) { return u.id == id; });
    co_return deleteAnswer;
  }
  QCoro::Task<bool> isDuplicateCode(QString) override { co_return false; }
};

UnitModel unitOf(const char* id, const char* name, const char* code,
                 std::optional<TypeUnitEnum> type, std::optional<double> factor = std::nullopt,
                 std::optional<bool> canDelete = std::nullopt) {
  UnitModel u;
  u.id = QString::fromLatin1(id);
  if (name) u.name = QString::fromUtf8(name);
  if (code) u.code = QString::fromUtf8(code);
  u.type = type;
  u.conversionFactor = factor;
  u.canDelete = canDelete;
  return u;
}

std::vector<UnitModel> sampleUnits() {
  const auto d = TypeUnitEnum::defaultValue;
  const auto m = TypeUnitEnum::createManual;
  return {unitOf("u1", "kg", "Kg", d, 1000),
          unitOf("u2", "Gram", "g", d, 1),
          unitOf("u3", "Bottle", "bottle", m, 0.5, true),
          unitOf("u4", "Box of ten", nullptr, m, std::nullopt, false),
          unitOf("u5", "Odd", "odd", std::nullopt),
          unitOf("u6", "Bag", "bag", m, 0, true)};
}

class UnitRig : public inventory_page_test::InventoryPageRig {
 public:
  UnitRig() { shop->units = sampleUnits(); }
  ~UnitRig() { cubit->close(); }
  InventoryUnitScreen* open() {
    return screen = openPage(new InventoryUnitScreen(
               {.cubit = cubit,
                .makeDetail = [this] { return std::make_shared<UnitDetailCubit>(shop); },
                .timers = timers}));
  }
  QStringList shownIds() const {
    QStringList ids;
    const auto& rows = screen->list()->rowsModel()->rows();
    if (rows)
      for (const UnitModel& u : *rows) ids << u.id.value_or(QString());
    return ids;
  }
  int rowOf(const char* id) const { return int(shownIds().indexOf(QString::fromLatin1(id))); }
  void search(const QString& text) { InventoryPageRig::search(screen, text); }
  void tapControl(int row, const QString& control) {
    InventoryPageRig::tapControl(screen->list(), row, control);
  }
  void tapTab(UnitTab tab) {
    UnitTypeSwitch* s = screen->typeSwitch();
    const QPoint at(tab == UnitTab::defaultUnits ? s->width() / 4 : 3 * s->width() / 4,
                    s->height() / 2);
    QTest::mouseClick(s, Qt::LeftButton, {}, at);
  }
  bool formShown() const { return root->findChild<UnitFormWidget*>() != nullptr; }

  std::shared_ptr<ShopUnits> shop = std::make_shared<ShopUnits>();
  std::shared_ptr<InventoryCubit> cubit =
      std::make_shared<InventoryCubit>(shop, std::make_shared<inventory_page_test::NoMaterials>());
  InventoryUnitScreen* screen = nullptr;
};

TEST(UnitScreenTest, TabsAndSearchFilterTheLoadedListOnTheDevice) {
  UnitRig rig;
  rig.open();
  EXPECT_EQ(rig.shop->loads, 1);
  // An unknown type is listed with the default units.
  EXPECT_EQ(rig.shownIds(), (QStringList{u"u1"_s, u"u2"_s, u"u5"_s}));
  rig.tapTab(UnitTab::manualUnits);
  EXPECT_EQ(rig.shownIds(), (QStringList{u"u3"_s, u"u4"_s, u"u6"_s}));
  rig.tapTab(UnitTab::manualUnits);  // the selected half: nothing
  EXPECT_EQ(rig.screen->selectedTab(), UnitTab::manualUnits);

  struct Case {
    QString search;
    UnitTab tab;
    QStringList ids;
    const char* empty;
  };
  for (const Case& c :
       std::vector<Case>{{u"KG"_s, UnitTab::defaultUnits, {u"u1"_s}, nullptr},
                         {u"BO"_s, UnitTab::manualUnits, {u"u3"_s, u"u4"_s}, nullptr},
                         {u" "_s, UnitTab::manualUnits, {u"u4"_s}, nullptr},
                         {u"  "_s, UnitTab::manualUnits, {}, "No units found"},
                         {u"Gram"_s, UnitTab::manualUnits, {}, "No units found"},
                         {u"Gram"_s, UnitTab::defaultUnits, {u"u2"_s}, nullptr}}) {
    SCOPED_TRACE(c.search.toStdString());
    rig.search(c.search);
    rig.screen->selectUnitTypeTab(c.tab);
    EXPECT_EQ(rig.screen->searchText(), c.search.toLower());
    EXPECT_EQ(rig.shownIds(), c.ids);
    EXPECT_EQ(rig.screen->emptyText()->isVisible(), c.empty != nullptr);
    if (c.empty) EXPECT_EQ(rig.screen->emptyText()->text(), QString::fromLatin1(c.empty));
  }
  // The search waits 300 ms after the last change; it sends nothing to the server.
  QLineEdit* input = rig.screen->search()->field()->input();
  input->selectAll();
  QTest::keyClicks(input, u"k"_s);
  rig.wait(299);
  EXPECT_EQ(rig.screen->searchText(), u"gram"_s);
  rig.wait(1);
  EXPECT_EQ(rig.screen->searchText(), u"k"_s);
  EXPECT_EQ(rig.shop->loads, 1);
  // No manual unit at all: "No units found" with an empty search; an empty list: "No units yet".
  rig.search(QString());
  rig.shop->units = {sampleUnits()[0]};
  rig.screen->loadData();
  rig.screen->selectUnitTypeTab(UnitTab::manualUnits);
  EXPECT_EQ(rig.screen->emptyText()->text(), u"No units found"_s);
  rig.shop->units.clear();
  rig.screen->loadData();
  EXPECT_EQ(rig.screen->emptyText()->text(), u"No units yet"_s);
}

TEST(UnitScreenTest, RowLayoutAndWhatItsControlsDo) {
  const QRect box(0, 0, 800, 0);
  const std::vector<UnitModel> units = sampleUnits();
  // Default rows have no controls; manual ones edit and delete, the delete live only with
  // canDelete; lines only for a code and a factor above none.
  EXPECT_TRUE(layoutUnitRow(units[0], box).controls.empty());
  EXPECT_FALSE(layoutUnitRow(units[0], box).factorLine.isEmpty());
  const UnitRowGeometry bottle = layoutUnitRow(units[2], box);
  ASSERT_EQ(bottle.controls.size(), 2u);
  EXPECT_TRUE(bottle.controls[1].active);
  const UnitRowGeometry boxRow = layoutUnitRow(units[3], box);
  ASSERT_EQ(boxRow.controls.size(), 2u);
  EXPECT_FALSE(boxRow.controls[1].active);
  EXPECT_TRUE(boxRow.codeLine.isEmpty());
  EXPECT_TRUE(boxRow.factorLine.isEmpty());
  EXPECT_TRUE(layoutUnitRow(units[5], box).factorLine.isEmpty()) << "a factor of 0";

  UnitRig rig;
  rig.open();
  // A default row: a tap, Return or Delete does nothing.
  UnitListView* list = rig.screen->list();
  rig.tapControl(0, UnitRowControl::row);
  list->setFocus();
  list->setCurrentIndex(list->rowsModel()->index(0));
  QTest::keyClick(list, Qt::Key_Return);
  QTest::keyClick(list, Qt::Key_Delete);
  QTest::keyClick(list, Qt::Key_Right);
  EXPECT_TRUE(list->rowDelegate()->focusedControl().isEmpty());
  rig.flush();
  EXPECT_FALSE(rig.formShown());
  EXPECT_EQ(rig.root->findChild<ConfirmationButtonGroupWidget*>(), nullptr);

  rig.screen->selectUnitTypeTab(UnitTab::manualUnits);
  // The grey delete of a unit in use does nothing; the unit can still be edited.
  rig.tapControl(rig.rowOf("u4"), UnitRowControl::remove);
  rig.flush();
  EXPECT_EQ(rig.root->findChild<ConfirmationButtonGroupWidget*>(), nullptr);
  EXPECT_TRUE(rig.shop->deletes.isEmpty());
  rig.tapControl(rig.rowOf("u4"), UnitRowControl::edit);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.formShown(); }, 3000));
  ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
  EXPECT_TRUE(rig.root->findChild<UnitFormWidget*>()->isEditing());
  // Dismissed unsaved: the list is read again.
  const int loads = rig.shop->loads;
  rig.root->pop();
  rig.flush();
  EXPECT_EQ(rig.shop->loads, loads + 1);
  // A row's tap edits too; "Add Unit" creates.
  rig.tapControl(rig.rowOf("u3"), UnitRowControl::row);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.formShown(); }, 3000));
  rig.root->pop();
  rig.flush();
  rig.click(rig.screen->addButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.formShown(); }, 3000));
  EXPECT_FALSE(rig.root->findChild<UnitFormWidget*>()->isEditing());
  rig.root->pop();
  rig.flush();
  EXPECT_EQ(rig.shop->loads, loads + 3);
}

TEST(UnitScreenTest, AFailedLoadShowsTheErrorViewAndRetryLoadsAgain) {
  UnitRig rig;
  rig.shop->failLoads = true;
  rig.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->loadErrorView()->isVisible(); }, 2000));
  EXPECT_EQ(rig.screen->loadErrorView()->objectName(), u"unitLoadError"_s);
  EXPECT_FALSE(rig.screen->emptyState()->isVisible()) << "a failure is not a shop without units";
  EXPECT_FALSE(rig.screen->list()->isVisible());
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  rig.shop->failLoads = false;
  rig.click(rig.screen->retryButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shownIds().size() == 3; }, 2000));
  EXPECT_FALSE(rig.screen->loadErrorView()->isVisible());
  EXPECT_TRUE(rig.screen->list()->isVisible());
}

TEST(UnitScreenTest, DeleteReloadsOnlyWhenAcceptedAndTheLastLoadWins) {
  UnitRig rig;
  rig.open();
  rig.screen->selectUnitTypeTab(UnitTab::manualUnits);
  rig.tapControl(rig.rowOf("u3"), UnitRowControl::remove);
  rig.answerDialog(false);
  EXPECT_TRUE(rig.shop->deletes.isEmpty());
  const int loads = rig.shop->loads;
  // Refused: the snack bar, no reload, the list as it was.
  rig.shop->deleteAnswer = false;
  rig.tapControl(rig.rowOf("u3"), UnitRowControl::remove);
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->deletes, QStringList{u"u3"_s});
  EXPECT_EQ(rig.shop->loads, loads);
  ASSERT_NE(SnackBar::current(rig.screen), nullptr);
  EXPECT_EQ(SnackBar::current(rig.screen)->textLabel()->fullText(), u"Failed to delete unit"_s);
  EXPECT_EQ(rig.shownIds(), (QStringList{u"u3"_s, u"u4"_s, u"u6"_s}));
  // Accepted: no message, reloaded without the unit, even though an older load that still
  // held it answers after the reload.
  rig.wait(10000);
  rig.shop->deleteAnswer = true;
  zelmora_test::CoroGate older;
  rig.shop->gates = {&older};
  rig.screen->loadData();
  rig.tapControl(rig.rowOf("u3"), UnitRowControl::remove);
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->loads, loads + 2);
  EXPECT_EQ(rig.shownIds(), (QStringList{u"u4"_s, u"u6"_s}));
  older.open();
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.shownIds(), (QStringList{u"u4"_s, u"u6"_s}));
  EXPECT_EQ(SnackBar::current(rig.screen), nullptr);
}

TEST(UnitScreenTest, OnlyANewListRedrawsAndItsRowsFadeIn) {
  UnitRig rig;
  rig.open();
  const auto* before = rig.screen->list()->rowsModel()->rows().get();
  // Another part of the shared state changes: the rows stay the same object.
  {
    auto pending = rig.cubit->getAllWarehouses();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(rig.screen->list()->rowsModel()->rows().get(), before);
  // A new list: rows fade in over 200 ms, each 30 ms after the one above.
  rig.shop->units.push_back(unitOf("u7", "Litre", "l", TypeUnitEnum::defaultValue));
  rig.screen->loadData();
  UnitItemDelegate* delegate = rig.screen->list()->rowDelegate();
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 400, 80);
  const auto opacityAt = [&](int row) {
    QImage image(400, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    delegate->paint(&p, option, rig.screen->list()->rowsModel()->index(row));
    p.end();
    return qAlpha(image.pixel(200, 40));
  };
  EXPECT_EQ(opacityAt(0), 0);
  rig.wait(100);
  const int halfway = opacityAt(0);
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 255);
  EXPECT_LT(opacityAt(2), halfway);
  rig.wait(200);
  EXPECT_EQ(opacityAt(0), 255);
  EXPECT_EQ(opacityAt(2), 255);
}

TEST(UnitScreenTest, KeyboardModelContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    UnitRig rig;
    rig.root->resize(size);
    rig.open();
    QAbstractItemModelTester tester(rig.screen->list()->rowsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.settle();
    rig.wait(1000);
    QLineEdit* search = rig.screen->search()->field()->input();
    EXPECT_EQ(payment_test::WidgetRig::tabWalk(search, 3),
              (QStringList{u"unitSearch"_s, u"addUnit"_s, u"unitTypeSwitch"_s, u"unitList"_s}));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"unit_page_default_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    // The switch by keyboard: Right picks "Manual", Return flips back and forth.
    UnitTypeSwitch* tabs = rig.screen->typeSwitch();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(rig.screen->selectedTab(), UnitTab::manualUnits);
    rig.wait(UnitTypeSwitch::kSlideMs);
    EXPECT_DOUBLE_EQ(tabs->knob(), 1.0);
    // Rows: Right walks edit then delete with a drawn frame; Return on the row edits.
    UnitListView* list = rig.screen->list();
    list->setFocus();
    list->setCurrentIndex(list->rowsModel()->index(rig.rowOf("u3")));
    for (const QString& control :
         {UnitRowControl::edit, UnitRowControl::remove, UnitRowControl::remove}) {
      QTest::keyClick(list, Qt::Key_Right);
      EXPECT_EQ(list->rowDelegate()->focusedControl(), control);
    }
    rig.wait(1000);
    rig.screenshot(u"unit_page_manual_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    // Delete asks; Escape closes the dialog.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_NE(rig.sheet<ConfirmationButtonGroupWidget>(), nullptr);
    QTest::keyClick(rig.focusInTop(), Qt::Key_Escape);
    rig.flush();
    EXPECT_EQ(rig.root->findChild<ConfirmationButtonGroupWidget*>(), nullptr);
    EXPECT_TRUE(rig.shop->deletes.isEmpty());
    // Return on the row opens the form; Escape closes it.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.formShown(); }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
    QTest::keyClick(rig.focusInTop(), Qt::Key_Escape);
    rig.flush();
    EXPECT_FALSE(rig.formShown());

    UnitRig empty;
    empty.shop->units.clear();
    empty.root->resize(size);
    empty.open();
    empty.settle();
    EXPECT_EQ(empty.screen->emptyText()->text(), u"No units yet"_s);
    EXPECT_EQ(payment_test::lowContrastTexts(empty.root), QStringList());
    empty.screenshot(u"unit_page_empty_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
}

class UnitPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  zelmora_test::ScopedCompactLayout compact;
};

TEST_P(UnitPhoneTest, CardsSwipeToDeleteRefreshByPullAndAddWithTheRoundButton) {
  UnitRig rig;
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  EXPECT_FALSE(rig.screen->addButton()->isVisible());
  ASSERT_NE(rig.screen->phoneAddButton(), nullptr);
  EXPECT_TRUE(rig.screen->phoneAddButton()->isVisible());
  // The default units neither swipe nor act.
  EXPECT_EQ(inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf("u1")),
            QStringList());
  rig.tapTab(UnitTab::manualUnits);
  rig.flush();
  // The cards have no buttons; only a manual unit that may go swipes.
  EXPECT_FALSE(rig.screen->list()->controlRect(rig.rowOf("u3"), UnitRowControl::edit).isValid());
  const struct {
    const char* id;
    QStringList actions;
  } cases[] = {{"u3", {u"unitSwipeDelete"_s}}, {"u4", {}}, {"u6", {u"unitSwipeDelete"_s}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf(c.id)),
              c.actions);
  }
  // One open card: a finger opens u3's and the open u6 closes; the pane is 18 % of the card.
  inventory_page_test::InventoryPageRig::drag(rig.screen->list(), rig.rowOf("u3"));
  RowActionPane* pane = rig.screen->list()->swipePane();
  ASSERT_TRUE(pane->isOpen());
  EXPECT_EQ(pane->row().row(), rig.rowOf("u3"));
  const QRect card = rig.screen->list()->visualRect(pane->row());
  EXPECT_NEAR(pane->width(), card.width() * 0.18, 2);
  rig.settle();  // the rows' fade-in and the tabs' knob at their ends
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_units_phone_swipe"_s);
  // A tap on a card closes the open one and does nothing else.
  const QRect other = rig.screen->list()->visualRect(rig.screen->list()->model()->index(0, 0));
  QTest::mouseClick(rig.screen->list()->viewport(), Qt::LeftButton, {}, other.center());
  rig.flush();
  EXPECT_FALSE(pane->isOpen());
  EXPECT_FALSE(rig.formShown());

  // By the keyboard: the menu key, Return on delete, "Cancel" in the question.
  EXPECT_EQ(inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf("u3")),
            QStringList{u"unitSwipeDelete"_s});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  rig.flush();
  ASSERT_TRUE(rig.dialogShown());
  rig.answerDialog(false);
  EXPECT_TRUE(rig.shop->deletes.isEmpty());
  // And "Delete": gone at the shop, the list read again.
  inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf("u3"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  rig.flush();
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->deletes, QStringList{u"u3"_s});
  EXPECT_EQ(rig.rowOf("u3"), -1);

  // A pull down reads the units again and ends once they arrived.
  const int loads = rig.shop->loads;
  inventory_page_test::InventoryPageRig::pullDown(rig.screen->list());
  rig.flush();
  EXPECT_EQ(rig.shop->loads, loads + 1);
  EXPECT_NE(rig.screen->refresher()->controller()->status(), RefreshController::Status::refreshing);
  // Insert and the round button open the form.
  QTest::keyClick(rig.screen, Qt::Key_Insert);
  rig.flush();
  ASSERT_TRUE(rig.formShown());
  // Its name and code one under the other.
  auto* form = rig.root->findChild<UnitFormWidget*>();
  QWidget* name = form->findChild<QWidget*>(u"unitName"_s);
  QWidget* code = form->findChild<QWidget*>(u"unitCode"_s);
  ASSERT_TRUE(name && code);
  EXPECT_EQ(name->x(), code->x());
  EXPECT_GT(code->y(), name->y());
  zelmora_test::edgeShot(rig.root, u"inventory_units_phone_form"_s);
}

TEST_P(UnitPhoneTest, AnEmptyShopShowsItsEmptyState) {
  UnitRig rig;
  rig.shop->units.clear();
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  rig.settle();
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
  EXPECT_TRUE(rig.screen->phoneAddButton()->isVisible()) << "a first unit can be added";
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_units_phone_empty"_s);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, UnitPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace unit_screen_test
}  // namespace zelmora
