// The warehouses page over scripted reads and a recording shop: the compact figures, the loads
// with their search, pages and sizes, the summary with and without stock values, the synced
// rows, the form in its three modes with what it sends, the delete and sync with their
// messages, the last load winning, keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <deque>
#include <stdexcept>

#include "app/common/utils/money_utils.h"
#include "app/data/repositories/inventory/warehouse_repository.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_detail_cubit.h"
#include "app/presentation/features/inventory/warehouse/bloc/warehouse_rules.h"
#include "app/presentation/features/inventory/warehouse/screens/inventory_warehouse_screen.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_form_widget.h"
#include "app/presentation/features/inventory/warehouse/widgets/warehouse_item_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/snack_bar.h"
#include "tests/app/presentation/features/inventory/inventory_page_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace warehouse_screen_test {

// The name pads the number to two digits and the code does not: 1 gives "w1", "Kho 01", "KHO-1"
// and phone "02838000001". Searches in the tests rely on this; "kho 0" finds the names of w1 to w9
// and no others.
WarehouseModel warehouseOf(int i, const char* status = "active") {
  WarehouseModel w;
  w.id = u"w%1"_s.arg(i);
  w.name = u"Kho %1"_s.arg(i, 2, 10, QChar(u'0'));
  w.code = u"KHO-%1"_s.arg(i);
  w.phoneNumber = u"0283800%1"_s.arg(i, 4, 10, QChar(u'0'));
  w.type = u"dry"_s;
  w.status = QString::fromLatin1(status);
  return w;
}

// The shop's warehouses, paged and filtered as the server does; every call recorded; a load's
// answer or the stock values may wait at a gate or fail.
class ShopWarehouses final : public WarehouseRepository {
 public:
  // One recorded load, compared field by field, so a test can check the exact filter, limit and
  // start in one line. An empty optional means no filter, which is not the same as a filter of
  // spaces.
  struct Load {
    std::optional<QString> filter;
    int limit = 0;
    int start = 0;
    bool operator==(const Load&) const = default;
  };
  std::vector<WarehouseModel> warehouses;
  std::vector<WarehouseStockValueModel> values;
  std::vector<Load> loads;
  // Each load takes one gate from the front and runs free once the queue is empty. Queue one gate
  // and start two loads, and the first is held while the second answers at once.
  std::deque<zelmora_test::CoroGate*> gates;
  bool valuesFail = false;
  std::vector<WarehouseModel> creates;
  std::vector<WarehouseModel> updates;
  QStringList deletes;
  int syncs = 0;
  // The answer to saves, deletes and syncs. Saves read it after their gate, so a change made while
  // one is waiting still counts.
  bool accept = true;
  zelmora_test::CoroGate* saveGate = nullptr;

  // The page is put together before the wait, so a gated load answers with the warehouses as they
  // were when it was asked. The filter must already be in lower case, because the name and code
  // are lowered here and the filter is not. With a filter set, each warehouse needs a name, and a
  // code too unless the name matches.
  QCoro::Task<WarehouseListResult> getWarehouses(std::optional<QString> filter, int limit,
                                                 int start) override {
    loads.push_back({filter, limit, start});
    zelmora_test::CoroGate* gate = nullptr;
    if (!gates.empty()) {
      gate = gates.front();
      gates.pop_front();
    }
    std::vector<WarehouseModel> matching;
    for (const WarehouseModel& w : warehouses)
      if (!filter || w.name->toLower().contains(*filter) || w.code->toLower().contains(*filter))
        matching.push_back(w);
    // The total counts all matches before paging, so a start past the end gives no rows with a
    // total above 0. With 12 warehouses, start 20 and limit 20, the answer is empty but says 12.
    WarehouseListResult page{.total = int(matching.size())};
    for (int i = start; i < std::min(int(matching.size()), start + limit); ++i)
      page.warehouses.push_back(matching[std::size_t(i)]);
    if (gate) co_await gate->wait();
    co_return page;
  }
  // The throw happens inside the coroutine, so the caller meets it when it awaits the task, not at
  // the call itself.
  QCoro::Task<std::vector<WarehouseStockValueModel>> stockValues() {
    if (valuesFail)
      throw std::runtime_error("Failed to fetch warehouse stock values: connection reset");
    // A copy: a member named in co_return is moved from.
    std::vector<WarehouseStockValueModel> now = values;
    co_return now;
  }
  // The call is recorded before the wait, so a test can count a save that is still under way. The
  // new warehouse is not added to the list, so a later load does not show it.
  QCoro::Task<bool> createWarehouse(WarehouseModel warehouse) override {
    creates.push_back(warehouse);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  // As with creating, the list stays as it was; tests look at what was sent in updates, not at the
  // rows after the reload.
  QCoro::Task<bool> updateWarehouse(WarehouseModel warehouse) override {
    updates.push_back(warehouse);
    if (saveGate) co_await saveGate->wait();
    co_return accept;
  }
  // An accepted delete really removes the warehouse, so the reload after it sees a shorter list. A
  // refused one is recorded too, but changes nothing.
  QCoro::Task<bool> deleteWarehouse(QString id) override {
    deletes << id;
    if (accept) std::erase_if(warehouses, [&](const WarehouseModel& w) { return w.id == id; });
    co_return accept;
  }
  QCoro::Task<bool> syncWarehouses() override {
    ++syncs;
    co_return accept;
  }
};

using Load = ShopWarehouses::Load;

class WarehouseRig : public inventory_page_test::InventoryPageRig {
 public:
  explicit WarehouseRig(int count = 12) : InventoryPageRig(Currency::vnd) {
    for (int i = 1; i <= count; ++i) shop->warehouses.push_back(warehouseOf(i));
    if (count >= 5) {
      // Index i holds w(i+1), so w4 is inactive, w5 is synced and w6 has "Active" with a capital.
      // All three are on page 1, and none of them counts as active there.
      shop->warehouses[3].status = u"inactive"_s;
      shop->warehouses[4].status = u"sync"_s;
      shop->warehouses[5].status = u"Active"_s;
    }
    // w2 has two entries and w30 is not among the default 12 warehouses. The summary test uses
    // them to show that the later entry of an id replaces the earlier one, and that entries
    // without a row still count.
    shop->values = {
        {.warehouseId = u"w1"_s, .totalStockValue = 150'000'00, .totalIngredientCount = 1500},
        {.warehouseId = u"w2"_s, .totalStockValue = 50'000'00, .totalIngredientCount = 7},
        {.warehouseId = u"w2"_s, .totalStockValue = 20'000'00, .totalIngredientCount = 5},
        {.warehouseId = u"w30"_s, .totalStockValue = 1'000'00, .totalIngredientCount = 2}};
  }
  // A save still waiting at the gate is let through first, while the shop and the other members
  // exist. Then the pages above the "payment" one are popped, with a flush after each; the limit
  // of three keeps the loop from running on if a pop does not take effect.
  ~WarehouseRig() {
    if (saveGate.hasWaiters()) saveGate.open();
    for (int i = 0; i < 3 && root->top() && root->top()->settings().name != u"payment"_s; ++i) {
      root->pop();
      flush();
    }
  }
  // The page gets its reads as functions, so no real service is involved. failLoads is looked at
  // on each call, so a test can turn it off between the first load and the retry; a load failed
  // this way never reaches the shop and is not in its record.
  InventoryWarehouseScreen* open() {
    return screen = openPage(new InventoryWarehouseScreen(
               {.loadPage = [this](std::optional<QString> filter, int limit,
                                   int start) -> QCoro::Task<WarehouseListResult> {
                  if (failLoads) throw std::runtime_error("inventory service down");
                  co_return co_await shop->getWarehouses(filter, limit, start);
                },
                .stockValues = [this] { return shop->stockValues(); },
                .makeDetail = [this] { return std::make_shared<WarehouseDetailCubit>(shop); },
                .timers = timers}));
  }
  QStringList shownIds() const {
    QStringList ids;
    for (const WarehouseModel& w : screen->warehouses()) ids << *w.id;
    return ids;
  }
  // The row on the page now shown, or -1 when the warehouse is not on it: w11 is row 0 of page 2
  // and has no row on page 1.
  int rowOf(const char* id) const { return int(shownIds().indexOf(QString::fromLatin1(id))); }
  void search(const QString& text) { InventoryPageRig::search(screen, text); }
  void tapControl(int row, const QString& control) {
    InventoryPageRig::tapControl(screen->list(), row, control);
  }
  QString figure(int i) const { return screen->summaryValue(i)->text(); }
  // Empty when no message is up, so a test can compare with an empty string to say that nothing
  // was shown.
  QString snack() const {
    SnackBar* bar = SnackBar::current(screen);
    return bar ? bar->textLabel()->fullText() : QString();
  }
  WarehouseFormWidget* form() const { return root->findChild<WarehouseFormWidget*>(); }

  std::shared_ptr<ShopWarehouses> shop = std::make_shared<ShopWarehouses>();
  InventoryWarehouseScreen* screen = nullptr;
  // Holds saves back only after a test points the shop's saveGate at it; until then saves answer
  // at once.
  zelmora_test::CoroGate saveGate;
  bool failLoads = false;
};

TEST(WarehouseScreenTest, AFailedLoadShowsTheErrorViewAndRetryLoadsAgain) {
  WarehouseRig rig(3);
  rig.failLoads = true;
  rig.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->loadErrorView()->isVisible(); }, 2000));
  EXPECT_FALSE(rig.screen->emptyState()->isVisible()) << "a failure is not an empty shop";
  EXPECT_EQ(rig.screen->loadErrorView()->objectName(), u"warehouseLoadError"_s);
  rig.failLoads = false;
  rig.click(rig.screen->retryButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shownIds().size() == 3; }, 2000));
  EXPECT_FALSE(rig.screen->loadErrorView()->isVisible());
  EXPECT_FALSE(rig.screen->emptyState()->isVisible());
}

TEST(WarehouseScreenTest, CompactFiguresAndQuantities) {
  struct Case {
    double value;
    const char* compact;
    const char* qty;
  };
  // 999 and 1000 stand on either side of the step to "K". From there one decimal is kept even when
  // it is zero, while smaller values show a decimal only if they have one: 12.5 against 7.
  for (const Case& c : std::vector<Case>{{999, "999", "999 stock"},
                                         {1000, "1.0K", "1.0K stock"},
                                         {1500, "1.5K", "1.5K stock"},
                                         {2'000'000, "2.0M", "2.0M stock"},
                                         {40, "40", "40 stock"},
                                         {12.5, "12.5", "12.5 stock"},
                                         {7, "7", "7 stock"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatCompactNumber(c.value), QString::fromLatin1(c.compact));
    EXPECT_EQ(formatWarehouseQty(c.value), QString::fromLatin1(c.qty));
  }
}

TEST(WarehouseScreenTest, LoadsSearchPagesAndTheSummary) {
  WarehouseRig rig;
  rig.open();
  // Comparing the whole record also proves that opening the page loads once, not twice.
  EXPECT_EQ(rig.shop->loads, (std::vector<Load>{{std::nullopt, 10, 0}}));
  EXPECT_EQ(rig.shownIds().size(), 10);
  // "Active" counts only "active" on this page (not "Active", "inactive", "sync"); the stock
  // figures cover every warehouse's entry, the later of an id's entries winning.
  EXPECT_EQ(rig.figure(0), u"12"_s);
  // Page 1 has w1 to w10; without w4, w5 and w6 that leaves 7.
  EXPECT_EQ(rig.figure(1), u"7"_s);
  // 1500 + 5 + 2 = 1507, which shows as "1.5K". Taking the wrong entry of w2 would give 1509 and
  // the same text, so it is the money figure on the next line that tells the two apart.
  EXPECT_EQ(rig.figure(2), u"1.5K"_s);
  EXPECT_EQ(rig.figure(3), formatCurrency(150'000'00 + 20'000'00 + 1'000'00));
  EXPECT_EQ(rig.screen->pagination()->params(),
            (PaginationParams{.currentPage = 1, .totalItems = 12, .pageSize = 10}));
  // Pills only with an entry.
  const std::vector<QRect> pills = rig.screen->list()->geometryOf(0).pills;
  EXPECT_EQ(pills.size(), 2u);
  // Row 2 is w3, which has no entry among the stock values.
  EXPECT_TRUE(rig.screen->list()->geometryOf(2).pills.empty());

  struct Case {
    QString typed;
    std::optional<QString> sent;
  };
  for (const Case& c :
       std::vector<Case>{{u"KHO 0"_s, u"kho 0"_s}, {u"  "_s, u"  "_s}, {QString(), std::nullopt}}) {
    SCOPED_TRACE(c.typed.toStdString());
    // Going to page 2 first makes the start of 0 below meaningful: the search itself has to bring
    // the page back to the first. The cases also show that capitals are lowered, spaces are sent
    // as typed and an empty text sends no filter.
    rig.screen->onPageChanged(2);
    rig.search(c.typed);
    EXPECT_EQ(rig.shop->loads.back(), (Load{c.sent, 10, 0}));
  }
  // Quick keystrokes: one load, 300 ms after the last, from page 1.
  rig.screen->onPageChanged(2);
  const std::size_t before = rig.shop->loads.size();
  QLineEdit* input = rig.screen->search()->field()->input();
  input->setFocus();
  for (const char* key : {"k", "h", "o"}) {
    QTest::keyClicks(input, QString::fromLatin1(key));
    rig.wait(100);
  }
  // By now 300 ms have passed since the "k" but only 100 since the "o". A wait that did not begin
  // again with each key would already have loaded here.
  EXPECT_EQ(rig.shop->loads.size(), before);
  rig.wait(200);
  ASSERT_EQ(rig.shop->loads.size(), before + 1);
  EXPECT_EQ(rig.shop->loads.back(), (Load{u"kho"_s, 10, 0}));
  // Size 20: page 1; page 2 starts at 20.
  rig.search(QString());
  rig.screen->onPageSizeChanged(20);
  EXPECT_EQ(rig.shop->loads.back(), (Load{std::nullopt, 20, 0}));
  EXPECT_EQ(rig.shownIds().size(), 12);
  const std::size_t sized = rig.shop->loads.size();
  rig.screen->onPageChanged(2);
  // Two loads: page 2 asks from 20 and gets no rows with a total of 12, so the page goes back to
  // the last one that has rows, which at size 20 is page 1, and loads that.
  ASSERT_EQ(rig.shop->loads.size(), sized + 2);
  EXPECT_EQ(rig.shop->loads[sized], (Load{std::nullopt, 20, 20}));
  // Nothing on page 2 while the total is above 0: the last page with rows.
  EXPECT_EQ(rig.screen->currentPage(), 1);
  EXPECT_EQ(rig.shop->loads.back(), (Load{std::nullopt, 20, 0}));
  // A search with nothing found; then none at all.
  rig.search(u"zzz"_s);
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
  EXPECT_FALSE(rig.screen->summary()->isVisible());
  EXPECT_EQ(rig.screen->emptyText()->text(), u"No warehouses found"_s);
  EXPECT_EQ(rig.screen->emptyHint()->text(), u"Search by name or code"_s);
  rig.search(QString());
  // The search was cleared just before, so the shop is now empty without a filter, and the page
  // gives the text for having no warehouses instead of the one for finding none.
  rig.shop->warehouses.clear();
  rig.screen->loadData();
  EXPECT_EQ(rig.screen->emptyText()->text(), u"No warehouses yet"_s);
  EXPECT_EQ(rig.screen->emptyHint()->text(), u"Add Warehouse"_s);
}

TEST(WarehouseScreenTest, FailedStockValuesAndAnOlderLoadArrivingLast) {
  WarehouseRig rig;
  rig.shop->valuesFail = true;
  rig.open();
  // The rows show without pills; the stock figures are unknown, not 0; the page is not loading.
  EXPECT_FALSE(rig.screen->isLoading());
  EXPECT_EQ(rig.shownIds().size(), 10);
  EXPECT_TRUE(rig.screen->list()->geometryOf(0).pills.empty());
  EXPECT_EQ(rig.figure(2), u"—"_s);
  EXPECT_EQ(rig.figure(3), u"—"_s);
  EXPECT_EQ(rig.figure(0), u"12"_s);
  rig.shop->valuesFail = false;
  // Placeholders while a load runs; an older, slower answer is dropped.
  zelmora_test::CoroGate older;
  // The load of page 2 takes this gate and waits. The load of page 1 after it finds the queue
  // empty and answers first, which puts the two answers in the wrong order.
  rig.shop->gates = {&older};
  rig.screen->onPageChanged(2);
  EXPECT_TRUE(rig.screen->isLoading());
  EXPECT_TRUE(rig.screen->placeholders()->isVisible());
  EXPECT_FALSE(rig.screen->summary()->isVisible());
  EXPECT_TRUE(rig.screen->pagination()->params().isLoading);
  rig.screen->onPageChanged(1);
  // The newer answer ends the loading state even though the older load is still waiting.
  EXPECT_FALSE(rig.screen->isLoading());
  older.open();
  QCoreApplication::processEvents();
  // Had the late answer been taken, the first row would be w11 from page 2.
  EXPECT_EQ(rig.shownIds().first(), u"w1"_s);
  EXPECT_EQ(rig.screen->currentPage(), 1);
  EXPECT_EQ(rig.figure(2), u"1.5K"_s);
}

TEST(WarehouseScreenTest, SyncedRowsDeletesAndTheSync) {
  WarehouseRig rig;
  rig.open();
  const int synced = rig.rowOf("w5");
  const ContactRowGeometry g = rig.screen->list()->geometryOf(synced);
  EXPECT_FALSE(g.statusBadge.isEmpty());
  EXPECT_FALSE(g.controls[1].active);
  EXPECT_TRUE(rig.screen->list()->geometryOf(0).statusBadge.isEmpty());
  // The grey delete does nothing; the Delete key says why, before any dialog.
  rig.tapControl(synced, WarehouseRowControl::remove);
  rig.flush();
  EXPECT_FALSE(rig.dialogShown());
  EXPECT_EQ(rig.snack(), QString());
  WarehouseListView* list = rig.screen->list();
  list->setFocus();
  // The key acts on the current row, so the synced warehouse is made current before Delete is
  // pressed.
  list->setCurrentIndex(list->rowsModel()->index(synced));
  QTest::keyClick(list, Qt::Key_Delete);
  rig.flush();
  EXPECT_FALSE(rig.dialogShown());
  EXPECT_EQ(rig.snack(), u"Synced warehouses cannot be deleted"_s);
  EXPECT_TRUE(rig.shop->deletes.isEmpty());
  // Lets the message run out, because the accepted delete further down is checked for showing
  // none.
  rig.wait(10000);
  // A delete reloads the same page and search without a message; a refused one says so.
  rig.search(u"kho"_s);
  rig.screen->onPageChanged(2);
  const std::size_t loads = rig.shop->loads.size();
  // Page 2 of this search has w11 and w12, so row 0 is w11. Once it is gone, w12 still fills the
  // page, so one reload is enough and the page number stays.
  rig.tapControl(0, WarehouseRowControl::remove);
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->deletes, QStringList{u"w11"_s});
  ASSERT_EQ(rig.shop->loads.size(), loads + 1);
  EXPECT_EQ(rig.shop->loads.back(), (Load{u"kho"_s, 10, 10}));
  EXPECT_EQ(rig.snack(), QString());
  rig.shop->accept = false;
  // Row 0 is w12 now. The refusal must leave the count of loads as it was, since nothing changed
  // in the shop.
  rig.tapControl(0, WarehouseRowControl::remove);
  rig.answerDialog(true);
  EXPECT_EQ(rig.shop->loads.size(), loads + 1);
  EXPECT_EQ(rig.snack(), u"Failed to delete warehouse"_s);
  rig.wait(10000);
  // "Sync": refused, then accepted with its message and a reload.
  rig.click(rig.screen->syncButton());
  EXPECT_EQ(rig.shop->syncs, 1);
  EXPECT_EQ(rig.snack(), u"Failed to sync warehouses"_s);
  EXPECT_EQ(rig.shop->loads.size(), loads + 1);
  rig.shop->accept = true;
  rig.click(rig.screen->syncButton());
  EXPECT_EQ(rig.shop->syncs, 2);
  EXPECT_EQ(rig.snack(), u"Warehouses synced successfully"_s);
  EXPECT_EQ(rig.shop->loads.size(), loads + 2);
}

TEST(WarehouseScreenTest, TheFormInItsThreeModesAndWhatItSends) {
  // The form has a field for the address alone. The country, district and postal code are here to
  // show that saving does not lose the parts it has no field for.
  LocationModel full{.country = LocationDataModel{.name = u"Việt Nam"_s, .value = u"VN"_s},
                     .district = LocationDataModel{.name = u"Quận 3"_s, .value = u"770"_s},
                     .address = u"45 Nguyễn Đình Chiểu"_s,
                     .postalCode = u"700000"_s};
  struct Case {
    const char* name;
    std::optional<std::string> status;  // stored status of w1; none: "Add Warehouse"
    bool withLocation = false;
    QString typedName, typedCode, typedPhone, typedAddress;
    const char* pick = nullptr;  // the status choice tapped
    QString nameError, codeError, phoneError;
    // What the form must send, compared as a whole model. None means the form must refuse to send,
    // and then the three error texts above are checked instead.
    std::optional<WarehouseModel> sent;
  };
  // The same warehouse the rig puts first. The expected models start from it, so the id and type,
  // which the form does not edit, are compared too.
  WarehouseModel stored = warehouseOf(1);
  WarehouseModel paused = stored;
  paused.name = u"Kho mới"_s;
  paused.code = std::nullopt;
  paused.status = u"paused"_s;
  WarehouseModel keptLocation = stored;
  keptLocation.status = u"inactive"_s;
  keptLocation.location = full;
  const std::vector<Case> cases = {
      {"name and phone of spaces",
       std::nullopt,
       false,
       u"  "_s,
       {},
       u"   "_s,
       {},
       nullptr,
       u"Name is required"_s,
       {},
       u"Phone number is required"_s,
       std::nullopt},
      {"a new one on Active, 25 characters, spaces removed",
       std::nullopt,
       false,
       u" Kho Quận 7 "_s,
       QString(25, u'Q'),
       u" 0283 "_s,
       u" 7 Nguyễn Thị Thập "_s,
       nullptr,
       {},
       {},
       {},
       WarehouseModel{.name = u"Kho Quận 7"_s,
                      .code = QString(25, u'Q'),
                      .phoneNumber = u"0283"_s,
                      .status = u"active"_s,
                      .location = LocationModel{.address = u"7 Nguyễn Thị Thập"_s}}},
      {"another stored status is sent back, a code of spaces is none",
       std::string("paused"),
       false,
       u"Kho mới"_s,
       u"   "_s,
       stored.phoneNumber.value(),
       {},
       nullptr,
       {},
       {},
       {},
       paused},
      {"an inactive one with its address cleared keeps the stored location",
       std::string("inactive"),
       true,
       stored.name.value(),
       stored.code.value(),
       stored.phoneNumber.value(),
       u"   "_s,
       nullptr,
       {},
       {},
       {},
       keptLocation},
  };
  // Each case gets its own rig, so the records of saves start empty and a count of one means this
  // case's save.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarehouseRig rig;
    if (c.status) rig.shop->warehouses[0].status = QString::fromStdString(*c.status);
    if (c.withLocation) rig.shop->warehouses[0].location = full;
    rig.open();
    if (c.status)
      rig.tapControl(0, WarehouseRowControl::edit);
    else
      rig.click(rig.screen->addButton());
    WarehouseFormWidget* form = rig.sheet<WarehouseFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title()->text(), c.status ? u"Edit Warehouse"_s : u"Create Warehouse"_s);
    const QString start = c.status ? QString::fromStdString(*c.status) : u"active"_s;
    // A stored status that is neither of the two choices, such as "paused", leaves both unchecked,
    // and the save must send it back as it was.
    EXPECT_EQ(form->activeOption()->isChecked(), start == u"active"_s);
    EXPECT_EQ(form->inactiveOption()->isChecked(), start == u"inactive"_s);
    // All four fields are typed in each case, so the table repeats the stored value wherever it is
    // meant to stay.
    WarehouseRig::typeCommitted(form->nameField(), c.typedName);
    WarehouseRig::typeCommitted(form->codeField(), c.typedCode);
    WarehouseRig::typeCommitted(form->phoneField(), c.typedPhone);
    WarehouseRig::typeCommitted(form->addressField(), c.typedAddress);
    rig.click(form->saveButton());
    rig.flush();
    const std::vector<WarehouseModel>& saves = c.status ? rig.shop->updates : rig.shop->creates;
    if (c.sent) {
      ASSERT_EQ(saves.size(), 1u);
      EXPECT_EQ(saves[0], *c.sent);
      EXPECT_TRUE(rig.gone<WarehouseFormWidget>()) << "closed when accepted";
      // The form is gone after an accepted save, so the checks of its fields below must not run.
      continue;
    }
    EXPECT_TRUE(rig.shop->creates.empty() && rig.shop->updates.empty());
    EXPECT_EQ(WarehouseRig::errorOf(form->nameField()), c.nameError);
    EXPECT_EQ(WarehouseRig::errorOf(form->codeField()), c.codeError);
    EXPECT_EQ(WarehouseRig::errorOf(form->phoneField()), c.phoneError);
  }
  {
    // A stored 26-character code is refused until shortened; a pick is sent; one save at a time;
    // a refusal keeps the form.
    WarehouseRig rig;
    rig.shop->warehouses[0].code = QString(26, u'K');
    rig.open();
    rig.tapControl(0, WarehouseRowControl::row);
    WarehouseFormWidget* form = rig.sheet<WarehouseFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->codeField()->input()->text(), QString(26, u'K'));
    rig.click(form->inactiveOption());
    EXPECT_EQ(form->status(), u"inactive"_s);
    rig.click(form->saveButton());
    EXPECT_EQ(WarehouseRig::errorOf(form->codeField()), u"Code must be 25 characters or less"_s);
    EXPECT_TRUE(rig.shop->updates.empty());
    // End and Backspace take off the last of the 26 characters, leaving 25, the most the form
    // accepts.
    QTest::keyClick(form->codeField()->input(), Qt::Key_End);
    QTest::keyClick(form->codeField()->input(), Qt::Key_Backspace);
    rig.shop->accept = false;
    // With the gate in place the first save stays under way, so the second click falls while the
    // button is loading and must not send again.
    rig.shop->saveGate = &rig.saveGate;
    rig.click(form->saveButton());
    EXPECT_TRUE(form->saveButton()->isLoading());
    rig.click(form->saveButton());
    EXPECT_EQ(rig.shop->updates.size(), 1u);
    // The refusal arrives only now. The form must stop saving and stay open, so that what was
    // typed is not lost.
    rig.saveGate.open();
    EXPECT_EQ(rig.shop->updates[0].status, u"inactive"_s);
    EXPECT_EQ(rig.shop->updates[0].code, QString(25, u'K'));
    EXPECT_EQ(rig.shop->updates[0].type, u"dry"_s) << "kept; the repository never sends it";
    ASSERT_NE(SnackBar::current(form), nullptr);
    EXPECT_EQ(SnackBar::current(form)->textLabel()->fullText(), u"Failed to save warehouse"_s);
    EXPECT_FALSE(form->isSaving());
    EXPECT_EQ(rig.form(), form);
    // Dismissed: reloads, saves nothing more.
    const std::size_t loads = rig.shop->loads.size();
    // Closing the form without a successful save still reloads the list once.
    rig.root->pop();
    rig.flush();
    EXPECT_EQ(rig.shop->loads.size(), loads + 1);
    EXPECT_EQ(rig.shop->updates.size(), 1u);
  }
  {
    // A synced warehouse: read-only, titled "Edit Warehouse", no choices, no button.
    WarehouseRig rig;
    rig.open();
    rig.tapControl(rig.rowOf("w5"), WarehouseRowControl::row);
    WarehouseFormWidget* form = rig.sheet<WarehouseFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isReadOnly());
    EXPECT_EQ(form->title()->text(), u"Edit Warehouse"_s);
    // In this mode the choices and the save button are not created at all, so code that handles
    // the form has to allow for null here.
    EXPECT_EQ(form->activeOption(), nullptr);
    EXPECT_EQ(form->saveButton(), nullptr);
    EXPECT_FALSE(form->nameField()->input()->isEnabled());
    EXPECT_FALSE(form->addressField()->multiLineInput()->isEnabled());
    // Called directly because there is no button to click; saving must do nothing for a read-only
    // form, however it is reached.
    form->onSave();
    EXPECT_TRUE(rig.shop->updates.empty());
    // The fields are disabled, so the key goes to whichever widget has the focus rather than to a
    // field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    rig.flush();
    EXPECT_TRUE(rig.gone<WarehouseFormWidget>());
  }
}

TEST(WarehouseScreenTest, KeyboardModelContrastAndPictures) {
  for (const QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    const QString suffix = u"%1x%2.png"_s.arg(size.width()).arg(size.height());
    WarehouseRig rig;
    rig.root->resize(size);
    rig.open();
    // In Fatal mode a broken model rule ends the run at once. The tester lives to the end of the
    // round, so it also watches the resets of the model during the loads further down.
    QAbstractItemModelTester tester(rig.screen->list()->rowsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.settle();
    QLineEdit* search = rig.screen->search()->field()->input();
    // The walk names the starting field and then the three widgets reached by Tab, so three steps
    // give four names.
    EXPECT_EQ(payment_test::WidgetRig::tabWalk(search, 3),
              (QStringList{u"warehouseSearch"_s, u"warehouseSync"_s, u"addWarehouse"_s,
                           u"warehouseList"_s}));
    WarehouseListView* list = rig.screen->list();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->rowDelegate()->focusedControl(), WarehouseRowControl::edit);
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"warehouse_page_"_s + suffix);
    // Return opens the form: Tab walks the choices and fields; Escape closes it.
    QTest::keyClick(list, Qt::Key_Return);
    WarehouseFormWidget* form = rig.sheet<WarehouseFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->nameField()->input()->hasFocus());
    const std::vector<QWidget*> order = {form->codeField()->input(), form->phoneField()->input(),
                                         form->addressField()->multiLineInput(),
                                         form->saveButton()};
    // Each Tab goes to the widget that has the focus, so one wrong step fails the ones after it as
    // well. The address matters most here: a plain text edit by default takes Tab as a character,
    // and this one has to pass the focus on.
    for (std::size_t i = 0; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    // The walk above began at the name field and did not meet the choices, so the focus is put on
    // the first one by hand.
    form->activeOption()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->activeOption(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->inactiveOption());
    QTest::keyClick(form->inactiveOption(), Qt::Key_Space);
    EXPECT_EQ(form->status(), u"inactive"_s);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::lowContrastOnSheet(form), QStringList());
    rig.screenshot(u"warehouse_form_edit_"_s + suffix);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    rig.flush();
    EXPECT_TRUE(rig.gone<WarehouseFormWidget>());
    // The new form: Return submits and shows the messages.
    rig.click(rig.screen->addButton());
    form = rig.sheet<WarehouseFormWidget>();
    ASSERT_NE(form, nullptr);
    QTest::keyClick(form->nameField()->input(), Qt::Key_Return);
    EXPECT_EQ(WarehouseRig::errorOf(form->nameField()), u"Name is required"_s);
    rig.settle();
    EXPECT_EQ(inventory_page_test::InventoryPageRig::lowContrastOnSheet(form), QStringList());
    rig.screenshot(u"warehouse_form_create_"_s + suffix);
    rig.root->pop();
    rig.flush();
    rig.tapControl(rig.rowOf("w5"), WarehouseRowControl::row);
    form = rig.sheet<WarehouseFormWidget>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::lowContrastOnSheet(form), QStringList());
    rig.screenshot(u"warehouse_form_synced_"_s + suffix);
    rig.root->pop();
    rig.flush();
    // Placeholders, the summary's "—", the empty page.
    zelmora_test::CoroGate gate;
    // The next load takes the gate, which holds the page in its loading state for as long as the
    // picture needs. It is opened before the following load, so that one starts from a finished
    // page.
    rig.shop->gates = {&gate};
    rig.screen->loadData();
    rig.settle();
    rig.screenshot(u"warehouse_page_loading_"_s + suffix);
    gate.open();
    QCoreApplication::processEvents();
    rig.shop->valuesFail = true;
    rig.screen->loadData();
    rig.settle();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"warehouse_page_no_stock_"_s + suffix);
    rig.search(u"zzz"_s);
    rig.settle();
    EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
    rig.screenshot(u"warehouse_page_empty_"_s + suffix);
  }
}

class WarehousePhoneTest : public ::testing::TestWithParam<QSize> {
 protected:
  // Made before the test body and undone after it, so each rig in these tests is built and torn
  // down in the compact layout.
  zelmora_test::ScopedCompactLayout compact;
};

TEST_P(WarehousePhoneTest, PageOneOfTheSearchTwoColumnFiguresAndNoSwipeForASyncedOne) {
  WarehouseRig rig;
  // The size is set before the page opens, so its first layout is already the phone's.
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  rig.flush();
  rig.settle();
  EXPECT_FALSE(rig.screen->syncButton()->isVisible()) << "no Sync on the phone";
  EXPECT_FALSE(rig.screen->pagination()->isVisible());
  EXPECT_FALSE(rig.screen->addButton()->isVisible());
  ASSERT_NE(rig.screen->phoneAddButton(), nullptr);
  EXPECT_EQ(rig.shownIds().size(), 10) << "page 1 of 12";
  // The figures in two columns.
  QWidget* total = rig.screen->summary()->findChild<QWidget*>(u"warehouseSummaryTotal"_s);
  QWidget* active = rig.screen->summary()->findChild<QWidget*>(u"warehouseSummaryActive"_s);
  QWidget* stock = rig.screen->summary()->findChild<QWidget*>(u"warehouseSummaryStock"_s);
  ASSERT_TRUE(total && active && stock);
  // The same height means total and active share a row; stock lying lower means a second row
  // begins after two figures.
  EXPECT_EQ(total->y(), active->y());
  EXPECT_GT(stock->y(), total->y());
  // The swipe: a fifth of the card, none for the synced warehouse (w5).
  const struct {
    const char* id;
    QStringList actions;
  } cases[] = {
      {"w1", {u"warehouseSwipeDelete"_s}}, {"w4", {u"warehouseSwipeDelete"_s}}, {"w5", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf(c.id)),
              c.actions);
  }
  // The loop ended with w5, which opens no pane, so w1 is swiped again to have one to measure.
  inventory_page_test::InventoryPageRig::swipe(rig.screen->list(), rig.rowOf("w1"));
  RowActionPane* pane = rig.screen->list()->swipePane();
  ASSERT_TRUE(pane->isOpen());
  EXPECT_NEAR(pane->width(), rig.screen->list()->visualRect(pane->row()).width() * 0.2, 2);
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_warehouses_phone_swipe"_s);
  pane->close();
  // A search reads page 1 of it; the pull reads page 1 again and ends once it arrived.
  rig.search(u"kho"_s);
  rig.flush();
  EXPECT_EQ(rig.shop->loads.back().start, 0);
  const std::size_t before = rig.shop->loads.size();
  inventory_page_test::InventoryPageRig::pullDown(rig.screen->list());
  rig.flush();
  // One pull gives exactly one load, and the search text stays in force.
  ASSERT_EQ(rig.shop->loads.size(), before + 1);
  EXPECT_EQ(rig.shop->loads.back().start, 0);
  EXPECT_EQ(rig.shop->loads.back().filter, u"kho"_s);
}

TEST_P(WarehousePhoneTest, SixPlaceholderCardsWhileLoadingThenTheEmptyState) {
  WarehouseRig rig(0);
  zelmora_test::CoroGate page;
  // Queued before the page opens, so that its very first load is the one held.
  rig.shop->gates.push_back(&page);
  zelmora_test::useWindowSize(rig.root, GetParam());
  rig.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.screen->isLoading(); }, 2000));
  EXPECT_TRUE(rig.screen->placeholders()->isVisible());
  zelmora_test::edgeShot(rig.root, u"inventory_warehouses_phone_loading"_s);
  page.open();
  rig.flush();
  rig.settle();
  EXPECT_FALSE(rig.screen->placeholders()->isVisible());
  EXPECT_TRUE(rig.screen->emptyState()->isVisible());
  EXPECT_EQ(payment_test::lowContrastTexts(rig.root), QStringList());
  zelmora_test::edgeShot(rig.root, u"inventory_warehouses_phone_empty"_s);
}

// Runs both phone tests once for each window size in the list, with the size in the test's name so
// a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, WarehousePhoneTest,
                         ::testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

}  // namespace warehouse_screen_test
}  // namespace zelmora
