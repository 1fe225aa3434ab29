// The materials page over the shared holder and a scripted shop: the count line and paging,
// the search's wait on virtual time, the form and the delete with their reloads, the painted
// rows with their chips and controls, keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <deque>

#include "app/common/queue/queue_manager.h"
#include "app/data/printing/print_queues.h"
#include "app/data/repositories/inventory/ingredient_repository.h"
#include "app/data/repositories/inventory/inventory_repository.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"
#include "app/presentation/features/inventory/ingredient/screens/inventory_ingredient_screen.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_form_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_item_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_label_sheets.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_qr_sheet.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/focus_frame.h"
#include "tests/app/presentation/features/inventory/inventory_page_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/qr_reader.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace ingredient_screen_test {

// Master data for the cubit: one unit and no warehouses or vendors. Each answer returns without
// waiting, so a delay in a test can come only from the gates of the materials shop.
class NoMasterData final : public InventoryRepository {
 public:
  QCoro::Task<std::vector<WarehouseModel>> getAllWarehouses() override { co_return {}; }
  QCoro::Task<std::vector<UnitModel>> getAllUnits() override {
    co_return std::vector<UnitModel>{{.name = u"Kilogram"_s, .code = u"kg"_s}};
  }
  QCoro::Task<std::vector<VendorModel>> getAllVendors() override { co_return {}; }
};

// A shop of materials: pages of the ones whose name or SKU holds the filter, any case; the
// calls recorded; a delete answers `deleteAnswer` and takes the material away when true.
class ShopMaterials final : public IngredientRepository {
 public:
  // One recorded call of getIngredients. The defaulted comparison lets a test state the whole
  // load, so a wrong start, a wrong limit and a filter sent as empty text instead of nullopt all
  // fail.
  struct Load {
    int limit;
    int start;
    std::optional<QString> filter;
    bool operator==(const Load&) const = default;
  };
  std::vector<IngredientModel> materials;
  std::vector<Load> loads;
  // Gates for the coming loads, first in, first out: each load takes one, and a load that finds
  // the queue empty answers at once. The pointers are not owned, so a gate must live until its
  // load has gone through.
  std::deque<zelmora_test::CoroGate*> gates;
  QStringList deletes;
  bool deleteAnswer = true;
  // Read when a load begins, so it must be set before the action that triggers the load, including
  // the first load made by opening the page.
  bool failLoads = false;

  QCoro::Task<IngredientListModel> getIngredients(int limit, int start,
                                                  std::optional<QString> filter) override {
    // Recorded before the failure and the gate, so loads that throw or are still held count in
    // `loads` too.
    loads.push_back({limit, start, filter});
    if (failLoads) throw std::runtime_error("inventory service down");
    zelmora_test::CoroGate* gate = nullptr;
    if (!gates.empty()) {
      gate = gates.front();
      // The gate leaves the queue before the wait starts. Otherwise a second load made while the
      // first is held would stop at the same gate and could not overtake it.
      gates.pop_front();
    }
    if (gate) co_await gate->wait();
    std::vector<IngredientModel> matching;
    for (const IngredientModel& m : materials) {
      // No filter and an empty filter both match everything; a filter of spaces would be searched
      // for literally, so trimming is left to the caller.
      const QString f = filter.value_or(QString());
      if (f.isEmpty() || m.name.value_or(QString()).contains(f, Qt::CaseInsensitive) ||
          m.sku.value_or(QString()).contains(f, Qt::CaseInsensitive))
        matching.push_back(m);
    }
    IngredientListModel page;
    // The total counts all matches, not the page's rows; the count line needs both numbers. With
    // 35 matches, limit 10 and start 30 the loop gives indexes 30 to 34: five rows, total 35. A
    // start past the end gives no rows but keeps the total.
    page.total = int(matching.size());
    for (int i = start; i < std::min<int>(start + limit, int(matching.size())); ++i)
      page.data.push_back(matching[std::size_t(i)]);
    co_return page;
  }
  QCoro::Task<bool> createIngredient(inventory_gql::CreateIngredientRequest) override {
    co_return true;
  }
  QCoro::Task<bool> updateIngredient(inventory_gql::UpdateIngredientRequest) override {
    co_return true;
  }
  QCoro::Task<bool> deleteIngredient(QString id) override {
    // The id is recorded even when the delete is refused, and `canDelete` is not looked at here,
    // so a row that must not be deleted has to be stopped by the screen before this call.
    deletes << id;
    if (deleteAnswer)
      std::erase_if(materials, [&](const IngredientModel& m) { return m.id == id; });
    co_return deleteAnswer;
  }
  QCoro::Task<bool> isDuplicateSku(QString) override { co_return false; }
};

// Builds material i with traits that follow from its number, so tests can pick a row by
// arithmetic: multiples of 7 are inactive, multiples of 5 cannot be deleted, multiples of 3 have
// no SKU. Material 11 has a SKU and can be deleted; material 15 has neither. Names are padded to
// two digits, as in "Material 01", which matters to the text searches.
IngredientModel material(int i) {
  IngredientModel m;
  m.id = u"m%1"_s.arg(i);
  m.name = u"Material %1"_s.arg(i, 2, 10, QChar(u'0'));
  m.active = i % 7 != 0;
  m.canDelete = i % 5 != 0;
  if (i % 3 != 0) m.sku = u"SKU-%1"_s.arg(i);
  return m;
}

// Holds the shop, the cubit and the page for one test. The shop and the flags are plain members
// that are read when a call comes in, so a test changes them directly between steps. The page's
// callbacks capture the rig, which therefore has to outlive the page's use of them.
class ScreenRig : public inventory_page_test::InventoryPageRig {
 public:
  explicit ScreenRig(int count, Currency currency = Currency::usd) : InventoryPageRig(currency) {
    // Numbers start at 1, so `materials[0]` is m1 and row r of page p, at ten rows a page with
    // nothing deleted, is material (p - 1) * 10 + r + 1.
    for (int i = 1; i <= count; ++i) shop->materials.push_back(material(i));
    // A static setting rather than one of this rig, which is why the destructor has to clear it:
    // left set, it would point at timers of a finished test.
    InventoryModal::setSearchTimers(timers);
  }
  // Pops at most three routes and stops at the one named "payment" or when none is left. The fixed
  // bound ends the loop even if a popped route were still on top.
  ~ScreenRig() {
    // The sheets go before the search timers they may hold.
    for (int i = 0; i < 3 && root->top() && root->top()->settings().name != u"payment"_s; ++i) {
      root->pop();
      // Lets the popped sheet finish going away before the next route is looked at and before the
      // timers are withdrawn.
      flush();
    }
    InventoryModal::setSearchTimers(nullptr);
    cubit->close();
  }
  // Call it once the shop is filled and its flags are set, because the page loads page 1 as it
  // opens.
  InventoryIngredientScreen* open() {
    return screen = openPage(new InventoryIngredientScreen(
               {.cubit = cubit,
                .makeDetail = [this] { return std::make_shared<IngredientDetailCubit>(shop); },
                .timers = timers,
                .stations = [this]() -> QCoro::Task<std::vector<POSPrinterDevice>> {
                  // Copies the list as it stands at the moment of the call, so stations may be set
                  // at any time before a label is asked for.
                  co_return std::vector<POSPrinterDevice>(stations);
                },
                .printLabels =
                    [this](POSPrinterDevice station, std::vector<IngredientLabelData> labels,
                           IngredientLabelPrintMode mode, PrintCancellation) -> QCoro::Task<bool> {
                  // Recorded before the answer is given, so a print that is refused still counts
                  // in `prints`.
                  prints.push_back({station.id, labels, mode});
                  co_return printAnswer;
                }}));
  }
  QString count() const { return screen->countLine()->text(); }
  int shownRows() const { return screen->list()->rowsModel()->rowCount(); }
  // Hides the base class's version of the same name and passes it this page's list, so tests name
  // just the row and the control.
  void tapControl(int row, const QString& control) {
    InventoryPageRig::tapControl(screen->list(), row, control);
  }

  struct Print {
    QString station;
    std::vector<IngredientLabelData> labels;
    IngredientLabelPrintMode mode;
  };
  std::vector<POSPrinterDevice> stations;
  std::vector<Print> prints;
  bool printAnswer = true;
  // The label sheet for the rows, once it shows.
  IngredientLabelSheet* labelSheetFor(std::vector<IngredientModel> rows) {
    // Goes through the screen's entry point instead of a tap, so a test can hand over several rows
    // at once or a row that is not on the page, such as one with a changed SKU.
    screen->choosePrintLabelMode(std::move(rows));
    return sheet<IngredientLabelSheet>();
  }
  // The texts of the toasts now on the root; the tests read the front one as the latest message.
  std::vector<QString> toasts() const { return payment_test::toastTextsOf(root); }

  std::shared_ptr<ShopMaterials> shop = std::make_shared<ShopMaterials>();
  // Must stay below `shop`: members are initialised in the order they are declared, and this
  // initialiser passes the shop on. Both share the one object, so materials added later in the
  // constructor body reach the cubit.
  std::shared_ptr<InventoryCubit> cubit =
      std::make_shared<InventoryCubit>(std::make_shared<NoMasterData>(), shop);
  InventoryIngredientScreen* screen = nullptr;
};

using Load = ShopMaterials::Load;

TEST(IngredientScreenTest, AFailedLoadShowsTheErrorViewAndRetryLoadsAgain) {
  ScreenRig rig(3);
  // Set before the page opens, so the very first load fails and there are no earlier rows to fall
  // back on.
  rig.shop->failLoads = true;
  rig.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->loadErrorView()->isVisible(); }, 2000));
  EXPECT_FALSE(rig.screen->emptyState()->isVisible()) << "a failure is not an empty shop";
  rig.shop->failLoads = false;
  rig.click(rig.screen->retryButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shownRows() == 3; }, 2000));
  // Two loads: the failed one, recorded before it threw, and the one from the button. A page that
  // retried by itself would make more.
  EXPECT_EQ(rig.shop->loads.size(), 2u);
  EXPECT_FALSE(rig.screen->loadErrorView()->isVisible());
  EXPECT_EQ(rig.count(), u"3 ingredients"_s);
}

TEST(IngredientScreenTest, CountLinePagingAndEmptyStates) {
  {
    ScreenRig rig(35);
    rig.open();
    // Opening makes exactly one load, and no search is sent as nullopt, not as empty text.
    EXPECT_EQ(rig.shop->loads, (std::vector<Load>{{10, 0, std::nullopt}}));
    EXPECT_EQ(rig.count(), u"10 / 35 ingredients"_s);
    // Page 4 at ten a page starts at (4 - 1) * 10 = 30, which leaves five of the 35 materials; the
    // count line shows the rows on the page, not the rows read so far.
    rig.screen->onPageChanged(4);
    EXPECT_EQ(rig.shop->loads.back(), (Load{10, 30, std::nullopt}));
    EXPECT_EQ(rig.count(), u"5 / 35 ingredients"_s);
    EXPECT_EQ(rig.screen->pagination()->params().currentPage, 4);
    // A new size goes back to page 1.
    rig.screen->onPageChanged(3);
    // Keeping page 3 at the new size would start at (3 - 1) * 20 = 40, past the 35 materials, and
    // show an empty page.
    rig.screen->onPageSizeChanged(20);
    EXPECT_EQ(rig.shop->loads.back(), (Load{20, 0, std::nullopt}));
    EXPECT_EQ(rig.shownRows(), 20);
  }
  {
    // All eight fit on the page, so the count line drops the "shown / total" form, while the
    // pagination stays visible.
    ScreenRig rig(8);
    rig.open();
    EXPECT_EQ(rig.count(), u"8 ingredients"_s);
    EXPECT_TRUE(rig.screen->pagination()->isVisible());
  }
  {
    // With no materials at all the count line and the pagination both go, and the text differs
    // from the one for a search that finds nothing.
    ScreenRig rig(0);
    rig.open();
    EXPECT_FALSE(rig.screen->pagination()->isVisible());
    EXPECT_FALSE(rig.screen->countLine()->isVisible());
    EXPECT_TRUE(rig.screen->emptyState()->isVisible());
    EXPECT_EQ(rig.screen->emptyText()->text(), u"No ingredients yet"_s);
  }
}

// Time here moves by the rig's virtual clock, so the 300 ms limit can be checked to the
// millisecond.
TEST(IngredientScreenTest, SearchWaitsForTheLastChangeAndStartsAtPageOne) {
  ScreenRig rig(35);
  rig.open();
  QLineEdit* input = rig.screen->search()->field()->input();
  input->setFocus();
  QTest::keyClicks(input, u"mat"_s);
  rig.wait(200);
  QTest::keyClicks(input, u"er"_s);
  // 499 ms after the first key but 299 ms after the last one. A wait counted from the first key
  // would already have loaded; one load means just the opening one was made.
  rig.wait(299);
  EXPECT_EQ(rig.shop->loads.size(), 1u);
  // The 300th millisecond since the last key sends a single load with the whole text; "mat" is
  // never searched for by itself.
  rig.wait(1);
  EXPECT_EQ(rig.shop->loads, (std::vector<Load>{{10, 0, std::nullopt}, {10, 0, u"mater"_s}}));

  // The caret moved on page 3: page 1 again 300 ms later, the same text.
  rig.screen->onPageChanged(3);
  // Page 3 of this search would start at 20, so the start of 0 expected below shows that the page
  // was reset and not merely read again.
  input->setCursorPosition(1);
  rig.wait(300);
  EXPECT_EQ(rig.shop->loads.back(), (Load{10, 0, u"mater"_s}));
  EXPECT_EQ(rig.screen->currentPage(), 1);

  // Spaces count as no search; nothing matching shows "No ingredients found".
  input->selectAll();
  QTest::keyClicks(input, u"   "_s);
  rig.wait(300);
  EXPECT_EQ(rig.shop->loads.back(), (Load{10, 0, std::nullopt}));
  // Typed after the three spaces still in the field, so the filter "zzz" also shows that leading
  // spaces are trimmed off before the search.
  QTest::keyClicks(input, u"zzz"_s);
  rig.wait(300);
  EXPECT_EQ(rig.shop->loads.back().filter, u"zzz"_s);
  EXPECT_EQ(rig.screen->emptyText()->text(), u"No ingredients found"_s);
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
}

TEST(IngredientScreenTest, AnOlderSlowerPageNeverReplacesANewerOne) {
  ScreenRig rig(35);
  rig.open();
  zelmora_test::CoroGate slow;
  // Set after the opening load, so the gate falls to the search for "1". The search for "12" finds
  // no gate left and answers at once, which puts the two answers out of order.
  rig.shop->gates = {&slow};
  QLineEdit* input = rig.screen->search()->field()->input();
  input->setFocus();
  QTest::keyClicks(input, u"1"_s);  // "Material 1x" and "SKU-1x"
  rig.wait(300);
  QTest::keyClicks(input, u"2"_s);  // "12" only
  rig.wait(300);
  // The opening load, "1" and "12". The third went out while the second was still held, so a slow
  // answer does not block a new search.
  ASSERT_EQ(rig.shop->loads.size(), 3u);
  EXPECT_EQ(rig.shownRows(), 1);
  // The late answer for "1" matches 13 materials (01, 10 to 19, 21 and 31). If it were taken, the
  // list would jump from one row to ten and the count line would read "10 / 13 ingredients".
  slow.open();
  EXPECT_EQ(rig.shownRows(), 1);
  EXPECT_EQ(rig.count(), u"1 ingredients"_s);
}

TEST(IngredientScreenTest, DeletesAndTheFormReloadTheSamePage) {
  {
    ScreenRig rig(35);
    rig.open();
    rig.screen->onPageChanged(2);
    // Taken after the page change, so the counts below cover just the loads caused by the deletes.
    const std::size_t before = rig.shop->loads.size();
    // Row 0 of page 2 is material 11: deletable.
    rig.tapControl(0, IngredientRowControl::remove);
    // Declining must leave the shop untouched: no delete call is recorded.
    rig.answerDialog(false);
    EXPECT_TRUE(rig.shop->deletes.isEmpty());
    rig.tapControl(0, IngredientRowControl::remove);
    rig.answerDialog(true);
    EXPECT_EQ(rig.shop->deletes, QStringList{u"m11"_s});
    EXPECT_EQ(rig.shop->loads.size(), before + 1);
    // The reload keeps page 2, start 10, instead of going back to the first page.
    EXPECT_EQ(rig.shop->loads.back(), (Load{10, 10, std::nullopt}));
    EXPECT_EQ(SnackBar::current(rig.screen), nullptr);
    // A refusal: the snack bar, no reload.
    rig.shop->deleteAnswer = false;
    // With material 11 gone, page 2 begins at material 12, so row 1 is material 13, which the
    // screen does allow to be deleted; the refusal comes from the shop.
    rig.tapControl(1, IngredientRowControl::remove);
    rig.answerDialog(true);
    EXPECT_EQ(rig.shop->loads.size(), before + 1);
    ASSERT_NE(SnackBar::current(rig.screen), nullptr);
    EXPECT_EQ(SnackBar::current(rig.screen)->textLabel()->fullText(),
              u"Failed to delete ingredient"_s);
    // Material 15 cannot be deleted: its bin is inert.
    rig.screen->onPageChanged(2);
    const int deletesBefore = rig.shop->deletes.size();
    // The row is found by id because the earlier delete moved the materials up: material 15 now
    // sits at row 3, not row 4.
    for (int row = 0; row < rig.shownRows(); ++row) {
      const auto& m = (*rig.screen->list()->rowsModel()->rows())[std::size_t(row)];
      if (m.id != u"m15"_s) continue;
      rig.tapControl(row, IngredientRowControl::remove);
      // The tap must not even ask: no dialog opens, and the delete count after the loop stays as
      // it was.
      EXPECT_EQ(rig.root->findChild<ConfirmationButtonGroupWidget*>(), nullptr);
    }
    EXPECT_EQ(rig.shop->deletes.size(), deletesBefore);
    // The form closed unsaved still reloads.
    const std::size_t loads = rig.shop->loads.size();
    rig.tapControl(0, IngredientRowControl::row);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.root->findChild<IngredientFormWidget*>(); }, 3000));
    ASSERT_TRUE(zelmora_test::waitUntilSettled(rig.root));
    EXPECT_TRUE(rig.root->findChild<IngredientFormWidget*>()->isEditing());
    // Leaves the form without saving. The list still reads its page again, with the same start of
    // 10.
    rig.root->pop();
    rig.flush();
    EXPECT_EQ(rig.shop->loads.size(), loads + 1);
    EXPECT_EQ(rig.shop->loads.back(), (Load{10, 10, std::nullopt}));
  }
  {
    // The only row of page 4 deleted: page 3, which still has rows, is shown.
    ScreenRig rig(31);
    rig.open();
    rig.screen->onPageChanged(4);
    ASSERT_EQ(rig.shownRows(), 1);
    rig.tapControl(0, IngredientRowControl::remove);
    rig.answerDialog(true);
    EXPECT_EQ(rig.screen->currentPage(), 3);
    EXPECT_EQ(rig.shop->loads.back(), (Load{10, 20, std::nullopt}));
    EXPECT_EQ(rig.count(), u"10 / 30 ingredients"_s);
  }
}

TEST(IngredientScreenTest, TheSkuChipShowsTheSkuAsStoredAsAQrCode) {
  ScreenRig rig(3);
  // Outer spaces and a letter outside ASCII, because both are easily lost on the way to a code. It
  // is set before the page opens so that the first load carries it.
  rig.shop->materials[0].sku = u" NL-0001 / Sữa "_s;
  rig.open();
  // The chips are painted, not widgets, so there is nothing to look up and click. The same layout
  // function, given the row's data and its rectangle in the viewport, tells where the SKU chip
  // lies.
  const IngredientRowGeometry g = layoutIngredientRow(
      (*rig.screen->list()->rowsModel()->rows())[0], Currency::usd,
      rig.screen->list()->visualRect(rig.screen->list()->rowsModel()->index(0)), false);
  ASSERT_FALSE(g.chips.empty());
  ASSERT_EQ(g.chips[0].first.kind, IngredientChipKind::sku);
  QTest::mouseClick(rig.screen->list()->viewport(), Qt::LeftButton, {}, g.chips[0].second.center());
  IngredientQrSheet* sheet = rig.sheet<IngredientQrSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(rig.root->findChild<IngredientFormWidget*>(), nullptr) << "the chip does not edit";
  EXPECT_EQ(sheet->nameLabel()->text(), u"Material 01"_s);
  // The spaces stay here, unlike on a printed label, where toIngredientLabelData trims the SKU.
  EXPECT_EQ(sheet->skuLabel()->text(), u" NL-0001 / Sữa "_s);
  EXPECT_EQ(sheet->code()->width(), 180);
  // Reads the code back from the picture of the widget, so the check covers what a scanner would
  // get, compared as UTF-8 bytes.
  const std::vector<QByteArray> read =
      zelmora_test::readCodes(sheet->code()->grab().toImage(), zbar::ZBAR_QRCODE);
  EXPECT_EQ(read, std::vector<QByteArray>{u" NL-0001 / Sữa "_s.toUtf8()});
  EXPECT_EQ(
      payment_test::lowContrastTexts(static_cast<ModalFrame*>(rig.root->top()->widget())->box()),
      QStringList());
  rig.screenshot(u"ingredient_qr_sheet_1280x800.png"_s);
  // Without an active window no widget may have the focus; the key then goes to the sheet itself.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                  Qt::Key_Escape);
  rig.flush();
  EXPECT_EQ(rig.root->findChild<IngredientQrSheet*>(), nullptr);
}

// A station with an id, a loopback IP and a connection type. A null name leaves the optional
// unset, which is a different case from a name made of spaces.
POSPrinterDevice station(const char* id, const char* name,
                         ConnectionType type = ConnectionType::tcp) {
  POSPrinterDevice d;
  d.id = QString::fromLatin1(id);
  if (name) d.name = QString::fromUtf8(name);
  d.type = type;
  d.ip = u"127.0.0.1"_s;
  return d;
}

TEST(IngredientScreenTest, StationNamesAndLabelContents) {
  struct Case {
    POSPrinterDevice station;
    const char* name;
    const char* connection;
  };
  // A name of spaces counts as none, so the model name is used next, trimmed like the name.
  POSPrinterDevice model = station("a", "  ");
  model.modelName = u" TM-T82 "_s;
  // With neither name nor model, the connection name serves as the display name. It also takes the
  // place of the IP in the connection label, although the IP is still set.
  POSPrinterDevice connectionOnly = station("b", nullptr, ConnectionType::usb);
  connectionOnly.connectionName = u"EPSON_USB"_s;
  // Nothing to name it by and no IP: the display name falls back to the general word, and the
  // connection label is the type alone, with no trailing dot.
  POSPrinterDevice bare = station("c", nullptr, ConnectionType::blt);
  bare.ip.reset();
  for (const Case& c : std::vector<Case>{{station("s", " Bar "), "Bar", "tcp • 127.0.0.1"},
                                         {model, "TM-T82", "tcp • 127.0.0.1"},
                                         {connectionOnly, "EPSON_USB", "usb • EPSON_USB"},
                                         {bare, "Printers", "blt"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labelPrinterDisplayName(c.station), QString::fromUtf8(c.name));
    EXPECT_EQ(labelPrinterConnectionLabel(c.station), QString::fromUtf8(c.connection));
  }
  IngredientModel milk;
  // The label trims the SKU to "NL-4" and passes the cost on as it is. With no purchase unit set,
  // the measure comes from the code stored on the material.
  milk.sku = u"  NL-4 "_s;
  milk.purchaseMeasureCode = u"kg"_s;
  milk.costPerUnit = 1250;
  EXPECT_EQ(toIngredientLabelData(milk),
            (IngredientLabelData{.sku = u"NL-4"_s, .measure = u"kg"_s, .costPerUnit = 1250}));
  // The letter case differs on purpose of the check: "KG" shows that the unit's own code wins over
  // the material's "kg". Once the unit has a name, the name wins over both.
  milk.purchaseMeasureUnit = UnitModel{.code = u"KG"_s};
  EXPECT_EQ(toIngredientLabelData(milk).measure, u"KG"_s);
  milk.purchaseMeasureUnit->name = u"Kilogram"_s;
  EXPECT_EQ(toIngredientLabelData(milk).measure, u"Kilogram"_s);
}

TEST(IngredientScreenTest, LabelsGoToTheChosenStation) {
  {
    ScreenRig rig(5);
    rig.open();
    // No station: the error toast.
    rig.screen->choosePrintLabelMode({material(1)});
    // Real time for the station request to run, so that the missing sheet below means it was
    // refused and not merely late.
    QTest::qWait(50);
    EXPECT_EQ(rig.toasts(), std::vector<QString>{u"No label printer connected"_s});
    EXPECT_EQ(rig.root->findChild<IngredientLabelSheet*>(), nullptr);
  }
  ScreenRig rig(5);
  rig.stations = {station("s1", "Bar"), station("s2", "Kitchen")};
  rig.open();
  // The row's print control opens the sheet on the first station.
  ASSERT_TRUE(rig.screen->list()->controlRect(0, IngredientRowControl::print).isValid());
  // Row 0 is material 1, which has a SKU and so has a print control.
  rig.tapControl(0, IngredientRowControl::print);
  IngredientLabelSheet* sheet = rig.sheet<IngredientLabelSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->stationName()->text(), u"Bar"_s);
  EXPECT_EQ(sheet->stationConnection()->text(), u"tcp • 127.0.0.1"_s);
  // Two stations give a choice, so the button exists; with a single station it is null, as the end
  // of the test shows.
  ASSERT_NE(sheet->changeButton(), nullptr);
  EXPECT_EQ(
      payment_test::lowContrastTexts(static_cast<ModalFrame*>(rig.root->top()->widget())->box()),
      QStringList());
  rig.screenshot(u"ingredient_label_sheet_1280x800.png"_s);
  // "Change" picks the second station.
  rig.click(sheet->changeButton());
  IngredientLabelPrinterSheet* printers = rig.sheet<IngredientLabelPrinterSheet>();
  ASSERT_NE(printers, nullptr);
  EXPECT_NE(printers->row(0)->findChild<QWidget*>(u"stationChecked"_s), nullptr);
  rig.screenshot(u"ingredient_label_printer_sheet_1280x800.png"_s);
  // The label sheet stays open beneath the printer list, so `sheet` is still valid and shows the
  // new station at once.
  rig.click(printers->row(1));
  rig.flush();
  EXPECT_EQ(sheet->stationName()->text(), u"Kitchen"_s);
  rig.click(sheet->qrOption());
  rig.flush();
  ASSERT_EQ(rig.prints.size(), 1u);
  // The print goes to the station picked, not to the first one the sheet opened on.
  EXPECT_EQ(rig.prints[0].station, u"s2"_s);
  EXPECT_EQ(rig.prints[0].mode, IngredientLabelPrintMode::qr);
  EXPECT_EQ(rig.prints[0].labels, std::vector{toIngredientLabelData(material(1))});
  EXPECT_EQ(rig.toasts().front(), u"Label printed successfully"_s);
  // The next print starts on the station picked last; three labels; a barcode tag.
  sheet = rig.labelSheetFor({material(1), material(2), material(3), material(4)});
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->stationName()->text(), u"Kitchen"_s);
  rig.click(sheet->barcodeOption());
  rig.flush();
  ASSERT_EQ(rig.prints.size(), 2u);
  EXPECT_EQ(rig.prints[1].labels.size(), 3u) << "material 3 has no SKU";
  EXPECT_EQ(rig.prints[1].mode, IngredientLabelPrintMode::barcode);
  EXPECT_EQ(rig.toasts().front(), u"3 labels printed successfully"_s);
  // Refused: the failure names the station.
  rig.printAnswer = false;
  sheet = rig.labelSheetFor({material(1)});
  rig.click(sheet->qrOption());
  rig.flush();
  EXPECT_EQ(rig.toasts().front(), u"Failed to print label on Kitchen"_s);
  // A SKU of spaces only.
  IngredientModel blank = material(1);
  // Trimmed, this leaves nothing to encode, so no print is sent: the total stays at three, made of
  // the QR label, the barcode labels and the refused one.
  blank.sku = u"   "_s;
  sheet = rig.labelSheetFor({blank});
  rig.click(sheet->qrOption());
  rig.flush();
  EXPECT_EQ(rig.toasts().front(), u"Ingredient SKU is required to print label"_s);
  EXPECT_EQ(rig.prints.size(), 3u);

  // A new visit starts on the first station; one station only has no "Change".
  ScreenRig again(5);
  again.stations = rig.stations;
  again.open();
  sheet = again.labelSheetFor({material(1)});
  EXPECT_EQ(sheet->stationName()->text(), u"Bar"_s);
  ScreenRig single(5);
  single.stations = {station("s1", "Bar")};
  single.open();
  EXPECT_EQ(single.labelSheetFor({material(1)})->changeButton(), nullptr);
}

TEST(IngredientScreenTest, ALabelWaitsForTheJobAheadOnItsPrinter) {
  // A kitchen ticket holds the printer's queue; the sticker prints after it, whole.
  zelmora_test::CoroGate ticket;
  QStringList order;
  POSPrinterDevice bar = station("s1", "Bar");
  // The job must go under the name made from the printer's own id, the queue a label for that
  // printer joins; under another name the sticker would not wait. The lambda refers to locals of
  // the test, so it has to finish before the test ends.
  auto running =
      QueueManager::instance().add(printerQueueName(*bar.primaryId()), [&]() -> QCoro::Task<> {
        order << u"ticket start"_s;
        co_await ticket.wait();
        order << u"ticket end"_s;
      });
  // Wraps a plain print function so that it runs as a job in the station's queue. The inner
  // function just notes its turn, so `order` shows when the queue let it run.
  IngredientLabelPrint print =
      queuedLabelPrint([&](POSPrinterDevice, std::vector<IngredientLabelData>,
                           IngredientLabelPrintMode, PrintCancellation) -> QCoro::Task<bool> {
        order << u"sticker"_s;
        co_return true;
      });
  // Unset means the print has not finished, which a plain bool could not tell apart from a
  // refusal.
  std::optional<bool> printed;
  // Named: a coroutine lambda called as a temporary would read its captures from a gone closure.
  const auto printSticker = [&]() -> QCoro::Task<> {
    printed = co_await print(bar, {}, IngredientLabelPrintMode::qr, {});
  };
  // The coroutine runs at once up to its first wait, so the sticker is asked for while the
  // ticket's job is already in the queue.
  auto sticker = printSticker();
  // The ticket starts on the queue's next turn, which a loaded machine may take a while to give.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !order.isEmpty(); }, 3000));
  // Extra turns of the event loop give the sticker the chance to overtake; checked right away, the
  // order could look correct just because nothing had run yet.
  QTest::qWait(20);
  EXPECT_EQ(order, QStringList{u"ticket start"_s}) << "the sticker waits behind the ticket";
  ticket.open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return printed.has_value(); }, 3000));
  EXPECT_EQ(order, (QStringList{u"ticket start"_s, u"ticket end"_s, u"sticker"_s}));
  EXPECT_EQ(printed, true);
}

TEST(IngredientScreenTest, ChipsOfAMaterial) {
  UnitModel kg{.name = u"kg"_s, .code = u"kg"_s};
  UnitModel g{.name = u"g"_s, .code = u"g"_s};
  IngredientModel milk;
  // A SKU of spaces still gets its chip, with the text unchanged.
  milk.sku = u"   "_s;
  // Cut to its first 16 characters, "Condensed milk c", plus the ellipsis. A text of exactly 16
  // characters is left whole, as the last check shows.
  milk.purchaseMeasureUnit = UnitModel{.name = u"Condensed milk can"_s};  // 18 characters
  // Shown as a rounded whole number: 12.6 becomes "13".
  milk.warningStock = 12.6;
  // Costs are held in hundredths: 12000000 / 100 gives 120.000 đ.
  milk.costPerUnit = 12000000;
  // A unit cost is the cost divided by the ratio: 120.000 / 1 for kg and 120.000 / 1000 = 120 for
  // g. The third measure, with ratio 0, cannot be divided by; it counts in the recipe chip's "3"
  // but gets no unit cost.
  milk.recipeMeasures = std::vector<IngredientRecipeMeasureModel>{{.ratio = 1, .measureUnit = kg},
                                                                  {.ratio = 1000, .measureUnit = g},
                                                                  {.ratio = 0, .measureUnit = g}};
  using K = IngredientChipKind;
  EXPECT_EQ(ingredientChips(milk, Currency::vnd),
            (std::vector<IngredientChip>{{K::sku, u"   "_s},
                                         {K::purchaseUnit, u"Condensed milk c…"_s},
                                         {K::warningStock, u"13"_s},
                                         {K::recipeCount, u"3"_s},
                                         {K::cost, u"120.000\u00A0đ"_s},
                                         {K::unitCost, u"kg: 120.000\u00A0đ"_s},
                                         {K::unitCost, u"g: 120\u00A0đ"_s}}));
  IngredientModel bare;
  // A zero warning stock or cost gives no chip, and without a cost the recipe measure has no unit
  // cost either, so the recipe count is left alone.
  bare.warningStock = 0;
  bare.costPerUnit = 0;
  bare.recipeMeasures = std::vector<IngredientRecipeMeasureModel>{{.ratio = 1, .measureUnit = kg}};
  EXPECT_EQ(ingredientChips(bare, Currency::usd),
            (std::vector<IngredientChip>{{K::recipeCount, u"1"_s}}));
  EXPECT_EQ(cutIngredientChipText(u"1234567890123456"_s), u"1234567890123456"_s);
}

TEST(IngredientScreenTest, KeyboardModelContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    ScreenRig rig(35);
    rig.root->resize(size);
    rig.open();
    // Ends the test program if the model breaks Qt's rules for item models. It lives to the end of
    // the loop body, so it also watches the steps that follow.
    QAbstractItemModelTester tester(rig.screen->list()->rowsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.settle();
    QLineEdit* search = rig.screen->search()->field()->input();
    // Two Tab presses from the search give three names; the list is a single stop, and its rows
    // and controls are reached with the arrow keys.
    EXPECT_EQ(payment_test::WidgetRig::tabWalk(search, 2),
              (QStringList{u"ingredientSearch"_s, u"addIngredient"_s, u"ingredientList"_s}));
    // Focus puts the first row current, Down the next; Right walks its controls with a drawn
    // frame; Return runs.
    IngredientListView* list = rig.screen->list();
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1);
    // `remove` appears twice because the fourth Right has nowhere to go: the focus stays on the
    // last control instead of wrapping round. Row 1 is material 2, which can be printed and
    // deleted, so all three controls are there.
    for (const QString& control : {IngredientRowControl::print, IngredientRowControl::edit,
                                   IngredientRowControl::remove, IngredientRowControl::remove}) {
      QTest::keyClick(list, Qt::Key_Right);
      EXPECT_EQ(list->rowDelegate()->focusedControl(), control);
    }
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->rowDelegate()->focusedControl(), IngredientRowControl::edit);
    rig.screenshot(u"ingredient_page_%1x%2.png"_s.arg(size.width()).arg(size.height()));
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    // Delete on the row asks to delete it; Escape closes the dialog.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_NE(rig.sheet<ConfirmationButtonGroupWidget>(), nullptr);
    QTest::keyClick(rig.focusInTop(), Qt::Key_Escape);
    rig.flush();
    EXPECT_EQ(rig.root->findChild<ConfirmationButtonGroupWidget*>(), nullptr);
    EXPECT_TRUE(rig.shop->deletes.isEmpty());
    // Return opens the form on the row.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.root->findChild<IngredientFormWidget*>(); }, 3000));
    rig.root->pop();
    rig.flush();

    // The empty page is checked at the same window size, since its colours and layout are not
    // covered by the filled one.
    ScreenRig empty(0);
    empty.root->resize(size);
    empty.open();
    empty.settle();
    EXPECT_EQ(payment_test::lowContrastTexts(empty.root), QStringList());
    empty.screenshot(u"ingredient_page_empty_%1x%2.png"_s.arg(size.width()).arg(size.height()));
  }
}

class IngredientPhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  // A member of the fixture, so the compact layout is in force before the test body builds its rig
  // and ends after the rig is gone.
  zelmora_test::ScopedCompactLayout compact;
};

TEST_P(IngredientPhoneTest, PageOneOfTheSearchSwipesToPrintAndDeleteAndTheFormHasAFieldALine) {
  ScreenRig rig(35);
  // Index 1 is m2. By the number rules it would have a SKU and be deletable; taking both away
  // gives the one case with no swipe action.
  rig.shop->materials[1].sku.reset();  // m2: neither a SKU nor a delete
  rig.shop->materials[1].canDelete = false;
  rig.stations = {station("s1", "Bar")};
  // Before the page opens, so its first layout is already made at phone size.
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  rig.settle();
  EXPECT_EQ(rig.count(), u"10 / 35 ingredients"_s);
  EXPECT_FALSE(rig.screen->pagination()->isVisible()) << "page 1 only on the phone";
  EXPECT_FALSE(rig.screen->addButton()->isVisible());
  // Finds the row by id among the loaded rows, or gives -1 when the material is not on the page.
  const auto rowOf = [&](const char* id) {
    const auto& rows = *rig.screen->list()->rowsModel()->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == QString::fromLatin1(id)) return int(i);
    return -1;
  };
  EXPECT_FALSE(rig.screen->list()->controlRect(rowOf("m1"), IngredientRowControl::edit).isValid())
      << "the cards have no buttons";
  // The four combinations: m1 has both actions, m3 has no SKU and so no print, m5 may not be
  // deleted, and m2 has neither.
  const struct {
    const char* id;
    QStringList actions;
  } cases[] = {{"m1", {u"ingredientSwipePrint"_s, u"ingredientSwipeDelete"_s}},
               {"m3", {u"ingredientSwipeDelete"_s}},
               {"m5", {u"ingredientSwipePrint"_s}},
               {"m2", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rowOf(c.id)),
              c.actions);
  }
  // Both actions: 18 % each.
  inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rowOf("m1"));
  RowActionPane* pane = rig.screen->list()->swipePane();
  ASSERT_TRUE(pane->isOpen());
  // Two actions of 18 % make 0.36 of the row's width; the tolerance of 2 pixels absorbs rounding.
  EXPECT_NEAR(pane->width(), rig.screen->list()->visualRect(pane->row()).width() * 0.36, 2);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_materials_phone_swipe"_s);
  // Print runs the label flow for that material.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  rig.flush();
  IngredientLabelSheet* labels = rig.sheet<IngredientLabelSheet>();
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->stationName()->text(), u"Bar"_s);
  rig.root->pop();
  rig.flush();

  // A search and a pull read page 1 of the search.
  rig.search(rig.screen, u"Material 2"_s);
  EXPECT_EQ(rig.shop->loads.back(), (Load{10, 0, u"Material 2"_s}));
  // The pull keeps the search: the load has the same filter and starts at 0.
  inventory_page_test::InventoryPageRig::pullDown(rig.screen->list());
  rig.flush();
  EXPECT_EQ(rig.shop->loads.back(), (Load{10, 0, u"Material 2"_s}));
  EXPECT_NE(rig.screen->refresher()->controller()->status(), RefreshController::Status::refreshing)
      << "the pull ends at once";

  // A tap on a card edits it; the form has a field a line.
  QTest::mouseClick(
      rig.screen->list()->viewport(), Qt::LeftButton, {},
      rig.screen->list()->visualRect(rig.screen->list()->model()->index(0, 0)).center());
  rig.flush();
  auto* form = rig.root->findChild<IngredientFormWidget*>();
  ASSERT_NE(form, nullptr);
  QList<QWidget*> fields;
  // Hidden fields are left out because their positions say nothing about the visible layout.
  for (auto* f : form->findChildren<SingleTextField*>())
    if (f->isVisible()) fields << f;
  ASSERT_GE(fields.size(), 2);
  // Fields that share a line would differ in their x position, so one common x means one field to
  // a line. At least two are required above, or the comparison would prove nothing.
  for (QWidget* f : fields) EXPECT_EQ(f->x(), fields.front()->x()) << f->objectName().toStdString();
}

TEST_P(IngredientPhoneTest, AnEmptyShopShowsItsEmptyStateWithoutTheCountLine) {
  ScreenRig rig(0);
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  rig.settle();
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
  // The label exists but is hidden, so the empty state stands without a "0 ingredients" line above
  // it.
  EXPECT_FALSE(rig.screen->findChild<QWidget*>(u"ingredientCount"_s)->isVisible());
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_materials_phone_empty"_s);
}

// Runs each test of the fixture once for every phone window size, with the size in the test's name
// so that a failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, IngredientPhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace ingredient_screen_test
}  // namespace zelmora
