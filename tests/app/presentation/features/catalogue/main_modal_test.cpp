/*
 * Opens the sheets and popups of MainModal over a sale page and works them with mouse and keys. A
 * typical test starts a show function as a task, finds widgets by object name in the topmost
 * frame, acts on them, closes the frame and waits until the task is done. Outcomes are read from
 * the task's result, from a callback or from the cart's state. Tables, product details and timers
 * are fakes, so answers are scripted and throttles and toasts run out only when a test moves the
 * time on. Callbacks often refer to locals of the test, so a sheet is closed and its task finished
 * before the test returns.
 */
#include "app/presentation/features/catalogue/sheets/main_modal.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "app/basekit/text_controller.h"
#include "app/common/network/http_error.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/keyed_timers.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/cart/widgets/cart_header_widget.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/widgets/order/choose_table_bottom_sheet.h"
#include "app/presentation/widgets/order/choose_table_simple_list_widget.h"
#include "app/presentation/widgets/order/create_discount_bottom_sheet.h"
#include "app/presentation/widgets/order/create_discount_item_bottom_sheet.h"
#include "app/presentation/widgets/order/discount_sheet_parts.h"
#include "app/presentation/widgets/order/table_content_item_widget.h"
#include "app/presentation/widgets/order/table_group_tab_widget.h"
#include "app/presentation/widgets/order/table_item_basic_widget.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/product_detail_fakes.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/coro_gate.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using namespace std::chrono_literals;
using cart_test::line;

// Table groups and their tables from a fake server; the calls are counted.
class FakeTables final : public TableInteractor {
 public:
  std::vector<TableGroup> groups;
  std::map<QString, std::vector<TableInfo>> tables;  // by group id
  int groupCalls = 0;
  // Group ids in the order their tables were asked for; a test clears the list to count from a
  // later moment.
  std::vector<QString> tableCalls;
  bool unreachable = false;  // the groups' call gets no answer

  Stream<BaseResponse<std::vector<TableGroup>>> getTableGroups(QString) override {
    // Counted before the throw, so a call that fails is counted as well.
    ++groupCalls;
    if (unreachable)
      throw HttpError(HttpErrorKind::connectionError, qs("Connection refused"), HttpRequest{});
    BaseResponse<std::vector<TableGroup>> answer{.data = groups, .isSuccess = true};
    co_yield answer;
  }
  Stream<BaseResponse<KioskTableManagement>> getTables(QString, QString groupId,
                                                       std::optional<QString>) override {
    tableCalls.push_back(groupId);
    KioskTableManagement page;
    // A group id nobody set up gets an empty list, since operator[] creates the missing entry.
    page.tables = tables[groupId];
    BaseResponse<KioskTableManagement> answer{.data = page, .isSuccess = true};
    co_yield answer;
  }
  // The sheets under test need nothing from this call or from clearAllTable, so both answer with
  // default values.
  QCoro::Task<BaseResponse<KioskCountTableByStatus>> getCountTableByStatus(
      std::optional<QString>) override {
    co_return {};
  }
  QCoro::Task<BaseResponse<bool>> clearAllTable() override { co_return {}; }
};

// With plan set, the group is marked as one drawn as a floor plan. The phone test uses this to
// show that the picker keeps to its grid even then.
TableGroup group(const char* id, bool plan = false) {
  TableGroup g;
  g.id = qs(id);
  g.name = qs("Floor ") + qs(id);
  g.isVisualize = plan;
  return g;
}

// Only id, name and group are filled; a test that needs a status, guests or amounts sets them on
// the returned value.
TableInfo tableIn(const char* id, const char* name, const char* groupId) {
  TableInfo t;
  t.id = qs(id);
  t.name = qs(name);
  t.tableGroupId = qs(groupId);
  return t;
}

// A table without an id becomes an empty string instead of being dropped, so a comparison still
// notices it.
QStringList idsOf(const std::vector<TableInfo>& tables) {
  QStringList out;
  for (const auto& t : tables) out << t.id.value_or(QString());
  return out;
}

// Adds fake tables, hand-moved timers and a recorded product-detail holder to the cart rig, and
// keeps the root window shown so that focus and clicks work.
class MainModalTest : public CartViewRig {
 protected:
  // Toasts and the keyed throttle are shared by the whole process, so both are given this
  // fixture's timers; without that they would run on their own time and the tests would depend on
  // speed.
  MainModalTest() {
    ToastHost::setScheduler(timers);
    KeyedThrottle::shared().setScheduler(timers);
    // The receipt tests type national numbers; with US as the default country "(415) 555-2671" can
    // become "+14155552671".
    setDefaultPhoneCountryReader([] { return std::optional<QString>(qs("US")); });
    // Two groups with three and two tables: tests count on g1 holding t1 to t3, and on g2 holding
    // t4 and t5.
    fakeTables->groups = {group("g1"), group("g2")};
    fakeTables->tables[qs("g1")] = {tableIn("t1", "Window 1", "g1"),
                                    tableIn("t2", "Window 2", "g1"), tableIn("t3", "Bar 3", "g1")};
    fakeTables->tables[qs("g2")] = {tableIn("t4", "Patio 4", "g2"), tableIn("t5", "Garden", "g2")};
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    // Tests send keys to whichever widget has the focus, which needs an active window.
    root->activateWindow();
  }
  // Undoes what the constructor changed for the whole process. A scheduler or country reader left
  // behind would reach into the next test.
  ~MainModalTest() override {
    tables->close();
    ToastHost::setScheduler(nullptr);
    KeyedThrottle::shared().setScheduler(nullptr);
    setDefaultPhoneCountryReader({});
  }

  // Bundles the rig's holders with this fixture's table holder. The detail holder is passed as a
  // factory because a line-discount sheet makes its own; the factory also keeps the result in
  // `made`, where a test can watch it. It captures this, so the bundle must not outlive the
  // fixture.
  SaleHolders holders() {
    SaleHolders h;
    h.cart = cart;
    h.user = user;
    h.tables = tables;
    h.discount = discountBloc;
    h.order = bloc;
    h.pinPrompt = prompt;
    h.newProductDetail = [this] {
      made = std::make_shared<ProductDetailBloc>(detailSettings, detailInteractor);
      return made;
    };
    return h;
  }

  // The page itself is the first entry of the stack, so a depth of 1 means nothing is open. The
  // result is null then, and also when the top entry is not a modal frame.
  ModalFrame* frame() const {
    return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
  }
  // Searches only the topmost frame: with a value sheet over the receipt sheet, names of the lower
  // one are not found. Null stands for no frame, no such name or a different widget type.
  template <typename W = QWidget>
  W* find(const char* name) const {
    ModalFrame* f = frame();
    return f ? f->findChild<W*>(qs(name)) : nullptr;
  }
  // After the click the timers move 500 ms, so a keyed throttle set off by this tap is over before
  // the next one. A toast lasts longer than that and can still be read. A missing widget ends this
  // helper only; the calling test goes on with the failure recorded.
  void tapNamed(const char* name) {
    QWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    click(w);
    timers->advance(500ms);
  }
  // Uses the full text, since the label itself may show a shortened one.
  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  // Returns "(none)" without a title, so a comparison fails with a readable value instead of a
  // crash.
  QString sheetTitle() const {
    auto* title = find<ElidedLabel>("sheetTitle");
    return title ? title->fullText() : qs("(none)");
  }
  // Saves a picture of the whole root window for a person to look at; nothing compares it with an
  // earlier one.
  void screenshot(const char* name) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    // The picture once the frame's entrance has ended (its fade effect is then removed).
    if (ModalFrame* f = frame()) {
      EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    }
    QApplication::processEvents();
    zelmora_test::writePng(root->grab(), folder + u'/' + qs(name) + qs(".png"));
    QApplication::processEvents();
  }
  // The grid shows its cards with a size (a click needs one).
  static bool cardsLaidOut(ChooseTableBottomSheet* sheet) {
    // False for a missing sheet, a missing grid and a grid without cards, so it can be polled from
    // the moment the sheet opens.
    if (!sheet || !sheet->grid() || sheet->grid()->cards().empty()) return false;
    for (auto* card : sheet->grid()->cards())
      if (!card->isVisible() || card->card()->width() == 0) return false;
    return true;
  }
  // The points of `area` (a descendant of the frame) that nothing paints: the frame is drawn
  // over a marker colour, and a widget that claims its area but leaves it unpainted keeps it.
  int unpaintedPoints(QWidget* area) const {
    // Answers -1 when there is no frame or area; an expectation of 0 then fails rather than
    // passing for want of anything to look at.
    ModalFrame* f = frame();
    if (!f || !area) return -1;
    // Opaque magenta. A point that some widget really paints in exactly this colour would be
    // counted as unpainted.
    constexpr QRgb kMarker = 0xFFFF00FF;
    QImage image(f->size(), QImage::Format_ARGB32);
    image.fill(kMarker);
    f->render(&image);
    // The area is moved into the frame's coordinates and cut to the image, so parts outside the
    // frame are not looked at.
    const QRect rect = QRect(area->mapTo(f, QPoint(0, 0)), area->size()).intersected(image.rect());
    int count = 0;
    // The bottom and right of a QRect belong to it (top + height - 1), hence <= in both loops;
    // with < the last row and column would be missed.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x)
        if (image.pixel(x, y) == kMarker) ++count;
    return count;
  }
  // The ids of the table cards a user can see in the frame.
  QStringList visibleCardIds() const {
    // Searches the whole frame, not the current grid, so cards left behind by an earlier view
    // would turn up here as extra ids.
    QStringList out;
    ModalFrame* f = frame();
    if (!f) return out;
    for (auto* card : f->findChildren<TableItemBasicWidget*>())
      if (card->isVisibleTo(f)) out << card->table().id.value_or(QString());
    return out;
  }
  // Lets the sheet's first frame pass (its after-first-layout work).
  void settle() {
    // One pass can post work for the next, so a single call might stop before the sheet has
    // started to load.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  std::shared_ptr<FakeTables> fakeTables = std::make_shared<FakeTables>();
  // Built from fakeTables, so it has to be declared after it: members are initialised in the order
  // of their declaration.
  std::shared_ptr<TableCubit> tables = std::make_shared<TableCubit>(fakeTables);
  std::shared_ptr<product_detail_test::FakeDetailSettings> detailSettings =
      std::make_shared<product_detail_test::FakeDetailSettings>();
  std::shared_ptr<product_detail_test::FakeProductInteractor> detailInteractor =
      std::make_shared<product_detail_test::FakeProductInteractor>();
  // The holder made for the latest line-discount sheet, null until one opens. The next opening
  // replaces it, so a test comparing two openings keeps its own copy of the pointer.
  std::shared_ptr<ProductDetailBloc> made;
};

// --- the table sheet ---------------------------------------------------------------------------

TEST(TablesToOfferTest, SearchGroupAndAllFollowTheirOrder) {
  // Calls tablesToOffer directly on a state put together by hand, with no sheet or window.
  TableState state;
  TableInfo unnamed = tableIn("t9", "", "g2");
  // A table with no name at all: a search has to pass over it, while its group and the full list
  // still include it.
  unnamed.name.reset();
  state.tableGroupMap = makeSharedList<std::pair<QString, std::vector<TableInfo>>>(
      {{qs("g1"), {tableIn("t1", "Window 1", "g1"), tableIn("t2", "Bar", "g1")}},
       {qs("g2"), {tableIn("t3", "window 3", "g2"), unnamed}}});
  // The first case has g1 selected and still finds t3 of g2, because a search goes over every
  // group. With no search the selected group decides, and with no usable group the tables come in
  // the order of the map.
  struct Case {
    const char* what;
    std::optional<TableGroup> selected;
    QString search;
    QStringList ids;
  } cases[] = {
      {"search ignores case and the group", group("g1"), qs("WINDOW"), {qs("t1"), qs("t3")}},
      {"a search matching nothing", std::nullopt, qs("zz"), {}},
      {"the selected group", group("g2"), {}, {qs("t3"), qs("t9")}},
      {"a group the map lacks", group("g7"), {}, {}},
      {"no group: every table", std::nullopt, {}, {qs("t1"), qs("t2"), qs("t3"), qs("t9")}},
      {"a group without id counts as none",
       TableGroup{},
       {},
       {qs("t1"), qs("t2"), qs("t3"), qs("t9")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The map stays the same through the cases; only the selected group and the search text
    // change.
    state.tableGroup = c.selected;
    EXPECT_EQ(idsOf(tablesToOffer(state, c.search)), c.ids);
  }
}

// The first opening finds an empty holder and loads groups and tables; the second uses the same
// holder, which shows what is kept between openings.
TEST_F(MainModalTest, TableSheetLoadsGroupsFirstThenEveryGroupsTables) {
  signIn({});
  auto first = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  // The map has an entry for each group whose tables have arrived, so size 2 means that both loads
  // are over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->state().tableGroupMap->size() == 2; }, 2000));
  EXPECT_EQ(fakeTables->groupCalls, 1);
  EXPECT_EQ(sheetTitle(), qs("Table"));
  auto* sheet = find<ChooseTableBottomSheet>("chooseTableBottomSheet");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(idsOf(sheet->offered()), (QStringList{qs("t1"), qs("t2"), qs("t3")}))
      << "the first group is selected";
  screenshot("choose_table_sheet");
  // Cards exist before the layout has given them a size, and the checks of position and painting
  // below need the final geometry.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLaidOut(sheet); }, 2000));
  EXPECT_EQ(visibleCardIds(), (QStringList{qs("t1"), qs("t2"), qs("t3")}))
      << "one card a table, no stale view";
  // Viewport and cards have different parents, so both are mapped to the sheet before they are
  // compared. A card counts as inside only if its whole rectangle fits.
  const QRect viewport(sheet->grid()->viewport()->mapTo(sheet, QPoint(0, 0)),
                       sheet->grid()->viewport()->size());
  for (auto* card : sheet->grid()->cards())
    EXPECT_TRUE(viewport.contains(QRect(card->mapTo(sheet, QPoint(0, 0)), card->size())))
        << "card " << card->table().id.value_or(QString()).toStdString() << " in the grid";
  EXPECT_EQ(unpaintedPoints(sheet->grid()), 0) << "the grid and the gaps between cards are drawn";
  EXPECT_EQ(unpaintedPoints(sheet), 0);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 2000));

  // Cleared so that the wait below counts the second opening's calls alone: one for each of the
  // two groups.
  fakeTables->tableCalls.clear();
  auto again = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fakeTables->tableCalls.size() == 2; }, 2000));
  EXPECT_EQ(fakeTables->groupCalls, 1) << "cached groups: only the tables are reloaded";
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->done; }, 2000));
}

// The phone layout's flag before the rig builds anything.
struct CompactFirst {
  zelmora_test::ScopedCompactLayout compact;
};
// Bases are built in the order listed, so the compact flag is set before MainModalTest builds the
// rig, and it is dropped only after the rig has gone.
class MainModalPhoneTest : public CompactFirst,
                           public MainModalTest,
                           public testing::WithParamInterface<QSize> {};

// The phone table picker: half to 80 % of the window's height, two rows scrolling sideways of
// the phone picker cards, never the floor plan, nothing cut.
TEST_P(MainModalPhoneTest, TheTableSheetKeepsItsHeightBoundsAndShowsTheSidewaysGrid) {
  const QSize size = GetParam();
  // Set before the sheet opens, because the sheet's height limits depend on the window.
  zelmora_test::useWindowSize(root, size);
  fakeTables->groups = {group("g1", true), group("g2")};
  // Eight more tables in front of the fixture's three give eleven, enough for several columns of
  // two.
  for (int i = 0; i < 8; ++i) {
    TableInfo t = tableIn(qPrintable(u"x%1"_s.arg(i)), qPrintable(u"Patio %1"_s.arg(i)), "g1");
    // x3 and x7 are empty and the other six occupied, so both kinds of card appear; the pending
    // items run 0, 1, 2 and start again.
    t.status = i % 4 == 3 ? TableStatusEnum::empty : TableStatusEnum::occupied;
    t.paxCount = 2;
    t.pax = 4;
    t.totalItems = 3;
    t.pendingItems = i % 3;
    t.totalAmount = 4500;
    // 60'000'000 microseconds are one minute, so x0 was seated 20 minutes ago and x7 27 minutes
    // ago.
    t.seatTime = DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds() -
                                                      (20 + i) * 60'000'000LL);
    auto& list = fakeTables->tables[qs("g1")];
    // Inserting at position i keeps x0 to x7 in order ahead of t1; inserting at the beginning each
    // time would turn them round.
    list.insert(list.begin() + i, t);
  }
  signIn({});
  auto shown = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  auto* sheet = find<ChooseTableBottomSheet>("chooseTableBottomSheet");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->grid() && cardsLaidOut(sheet); }, 2000));
  EXPECT_EQ(sheet->plan(), nullptr) << "the phone never shows the floor plan";
  auto* frameSheet = dynamic_cast<BaseBottomSheet*>(frame());
  ASSERT_NE(frameSheet, nullptr);
  // The sheet has finished sliding when its box touches the window's last row. QRect::bottom() is
  // inclusive, so in a window 800 high that is 799.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return frameSheet->box()->geometry().bottom() == size.height() - 1; }, 2000));
  const int height = frameSheet->box()->height();
  // For a window 800 high the box must measure from 400 to 640.
  EXPECT_GE(height, qRound(size.height() * 0.5));
  EXPECT_LE(height, qRound(size.height() * 0.8));
  const auto& cards = sheet->grid()->cards();
  ASSERT_GE(cards.size(), 3u);
  // Cards 0 and 1 share a column and card 2 begins the next, which is the order of a grid that
  // scrolls sideways with two rows.
  EXPECT_EQ(cards[0]->x(), cards[1]->x()) << "down the first column";
  EXPECT_GT(cards[1]->y(), cards[0]->y());
  EXPECT_GT(cards[2]->x(), cards[0]->x()) << "then the next one";
  EXPECT_GT(cards[0]->width(), cards[0]->height()) << "cells 1.15 wide to 1 high";
  // The fade effect is removed when the entrance ends; a picture taken earlier would show a
  // half-transparent sheet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frameSheet->graphicsEffect() == nullptr; }, 2000))
      << "the entrance has ended";
  zelmora_test::edgeShot(root, u"phone_choose_table_sheet"_s);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// Runs the test once for each phone window size and puts the size into the test's name.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, MainModalPhoneTest,
                         testing::ValuesIn(zelmora_test::kPhoneWindowSizes),
                         zelmora_test::edgeSizeName);

// The two openings differ in the sign-in only. Without it there is no shop to ask for and no call
// is made; with it the call is made and returns an empty list.
TEST_F(MainModalTest, TableSheetWithoutAShopLoadsNothingAndWithoutGroupsShowsThePicture) {
  fakeTables->groups.clear();
  auto noShop = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  EXPECT_EQ(fakeTables->groupCalls, 0);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return noShop->done; }, 2000));

  signIn({});
  auto shown = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fakeTables->groupCalls == 1; }, 2000));
  settle();
  // isVisibleTo asks whether the widget would show with its frame, so the answer does not depend
  // on the frame itself being on screen yet.
  EXPECT_TRUE(find("nothing_here")->isVisibleTo(frame()));
  EXPECT_FALSE(find("tableSearch")->isVisibleTo(frame()));
  EXPECT_TRUE(toastTexts().isEmpty()) << "no groups is not an error";
  EXPECT_FALSE(find("tablesNotLoaded")->isVisibleTo(frame())) << "and says nothing went wrong";
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// The same empty picture as for a shop without groups, but here the load failed, and the extra
// text is what tells the user the difference.
TEST_F(MainModalTest, TableSheetWhoseGroupsCouldNotBeLoadedSaysWhy) {
  fakeTables->unreachable = true;
  signIn({});
  auto shown = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fakeTables->groupCalls == 1; }, 2000));
  settle();
  EXPECT_TRUE(find("nothing_here")->isVisibleTo(frame()));
  ASSERT_TRUE(find("tablesNotLoaded")->isVisibleTo(frame()));
  // Compared with the kit text of the same key, so a change of wording does not break the test.
  EXPECT_EQ(find<QLabel>("tablesNotLoaded")->text(), kitText("common.offlineListEmpty"));
  screenshot("choose_table_sheet_not_loaded");
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// Search and group exclude each other: each step below uses one and checks that the other has been
// given up.
TEST_F(MainModalTest, TableSheetSearchClearsTheGroupAndATabEmptiesTheSearch) {
  signIn({});
  auto shown = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->state().tableGroupMap->size() == 2; }, 2000));
  auto* sheet = find<ChooseTableBottomSheet>("chooseTableBottomSheet");
  QLineEdit* search = sheet->search();

  // "win" matches Window 1 and Window 2 by name, and nothing in g2.
  QTest::keyClicks(search, qs("win"));
  EXPECT_FALSE(tables->state().tableGroup.has_value()) << "typing clears the group";
  EXPECT_EQ(idsOf(sheet->offered()), (QStringList{qs("t1"), qs("t2")}));
  for (QWidget* tab : sheet->groupTabs()->tabs())
    EXPECT_FALSE(TableGroupTabWidget::isSelectedTab(tab));

  search->clear();
  ASSERT_TRUE(tables->state().tableGroup.has_value());
  EXPECT_EQ(tables->state().tableGroup->id, qs("g1")) << "emptying selects the first group";

  // The hard case: the tap empties the search, and emptying it was just seen to select the first
  // group. The tapped group g2 has to win over that.
  QTest::keyClicks(search, qs("o"));
  click(sheet->groupTabs()->tabs()[1]);
  EXPECT_TRUE(search->text().isEmpty());
  ASSERT_TRUE(tables->state().tableGroup.has_value());
  EXPECT_EQ(tables->state().tableGroup->id, qs("g2")) << "the tab keeps its group";
  EXPECT_EQ(idsOf(sheet->offered()), (QStringList{qs("t4"), qs("t5")}));
  EXPECT_TRUE(TableGroupTabWidget::isSelectedTab(sheet->groupTabs()->tabs()[1]));
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// Of the two ids given after the callback, t2 is the disabled table and t1 the one marked at the
// start, as the card options below show.
TEST_F(MainModalTest, TableTapCallsBackThenMovesTheMarkAndTheDisabledTableIgnoresTaps) {
  signIn({});
  QStringList chosen;
  auto shown = zelmora_test::start(MainModal::showChooseTableModal(
      page, holders(), [&](const TableInfo& t) { chosen << t.id.value_or(QString()); }, qs("t2"),
      qs("t1")));
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->state().tableGroupMap->size() == 2; }, 2000));
  auto* sheet = find<ChooseTableBottomSheet>("chooseTableBottomSheet");
  ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLaidOut(sheet); }, 2000));
  const auto& cards = sheet->grid()->cards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_TRUE(cards[0]->card()->options().isSelected);
  EXPECT_TRUE(cards[1]->card()->options().isDisable);

  QTest::mouseClick(cards[1]->card(), Qt::LeftButton);
  EXPECT_TRUE(chosen.isEmpty()) << "the disabled table";
  // t3 is neither marked nor disabled, so this tap both reports and moves the mark; t1 has to lose
  // it.
  QTest::mouseClick(cards[2]->card(), Qt::LeftButton);
  EXPECT_EQ(chosen, QStringList{qs("t3")});
  EXPECT_TRUE(cards[2]->card()->options().isSelected);
  EXPECT_FALSE(cards[0]->card()->options().isSelected);
  EXPECT_EQ(root->depth(), 2) << "the sheet does not close itself";
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// The sheet is closed from inside its own tap handling, so whatever the sheet does after the
// callback has to bear being already popped.
TEST_F(MainModalTest, ACallbackThatClosesTheTableSheetEndsTheOperation) {
  signIn({});
  std::optional<QString> chosen;
  auto shown =
      zelmora_test::start(MainModal::showChooseTableModal(page, holders(), [&](const TableInfo& t) {
        // The id is read after the pop, so the table passed by reference must still be there once
        // the sheet has been taken off the stack.
        root->pop();
        chosen = t.id;
      }));
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables->state().tableGroupMap->size() == 2; }, 2000));
  auto* sheet = find<ChooseTableBottomSheet>("chooseTableBottomSheet");
  ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLaidOut(sheet); }, 2000));
  QTest::mouseClick(sheet->grid()->cards()[0]->card(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_EQ(chosen, qs("t1"));
}

// --- guest count -------------------------------------------------------------------------------

TEST(GuestCountTest, OnlyWholeCountsFromOneToThirtyTwoBitsPass) {
  // 2147483647 is the largest signed 32-bit number and passes; one more is refused, and so is a
  // number of twenty digits, too long even for 64 bits. Blanks around a number are dropped: " 12 "
  // gives 12.
  struct Case {
    const char* text;
    std::optional<std::int64_t> count;
  } cases[] = {{"", std::nullopt},
               {"0", std::nullopt},
               {"abc", std::nullopt},
               {"-3", std::nullopt},
               {"1.5", std::nullopt},
               {"2147483648", std::nullopt},
               {"99999999999999999999", std::nullopt},
               {"1", 1},
               {" 12 ", 12},
               {"2147483647", 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EditOrderMemberWidget::parseCount(qs(c.text)), c.count);
  }
}

TEST_F(MainModalTest, AnInvalidGuestCountKeepsTheSheetOpen) {
  // Each round opens a new sheet, so one text cannot affect the next. The count starts at 3 each
  // time to prove that the bad text was really put in its place.
  for (const char* text : {"", "0", "abc"}) {
    SCOPED_TRACE(text);
    bool called = false;
    auto shown = zelmora_test::start(
        MainModal::showInputPaxModal(page, holders(), 3, [&](std::int64_t) { called = true; }));
    auto* editor = find<EditOrderMemberWidget>("editOrderMemberWidget");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->count().text(), qs("3"));
    editor->count().setText(qs(text));
    tapNamed("confirmButton");
    // value(0) gives an empty string when there is no toast, so a missing message fails the
    // comparison without an index error.
    EXPECT_EQ(toastTexts().value(0), qs("Numbers of guests invalid!"));
    EXPECT_FALSE(called);
    EXPECT_FALSE(shown->done);
    EXPECT_NE(find("editOrderMemberWidget"), nullptr);
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    // Lets this round's toast run out; otherwise the next round could read it as its own.
    timers->advance(ToastHost::kDuration);
  }
}

// With no callback the sheet itself writes the count to the cart. On the desktop it then ends with
// false, which is still an answer and differs from the empty result of a dismissed sheet.
TEST_F(MainModalTest, QuickTenWithoutACallbackGoesToTheCartAndClosesWithFalse) {
  signIn({}, true);
  auto shown = zelmora_test::start(MainModal::showInputPaxModal(page, holders(), 2));
  EXPECT_EQ(sheetTitle(), qs("Numbers of guests"));
  const QStringList quick = [&] {
    QStringList names;
    for (auto* b : frame()->findChildren<SuggestButtonWidget*>()) names << b->mainLabel()->text();
    return names;
  }();
  EXPECT_EQ(quick, (QStringList{qs("1"), qs("2"), qs("4"), qs("5"), qs("10")}));
  screenshot("guest_count_sheet");
  // A quick number replaces the count of 2 rather than being added to it as a digit, which would
  // give 210.
  tapNamed("suggest_10");
  EXPECT_EQ(find<EditOrderMemberWidget>("editOrderMemberWidget")->count().text(), qs("10"));
  tapNamed("confirmButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_EQ(shown->get(), std::optional(false));
  // The cart handles the change as an event, so it may arrive after the sheet's task is done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 10; }, 2000));
}

// The callback takes the place of the cart update.
TEST_F(MainModalTest, WithACallbackTheCountGoesThereAndTheCartIsUntouched) {
  const auto before = cart->activeCart().numOfPeople;
  std::vector<std::int64_t> got;
  auto shown = zelmora_test::start(
      MainModal::showInputPaxModal(page, holders(), 2, [&](std::int64_t n) { got.push_back(n); }));
  tapNamed("suggest_10");
  // Return in the field submits.
  find<QLineEdit>("paxField")->setFocus();
  QTest::keyClick(find<QLineEdit>("paxField"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_EQ(got, std::vector<std::int64_t>{10});
  // Gives a cart event sent by mistake the chance to be handled before the comparison; without
  // this the check could pass too early.
  QApplication::processEvents();
  EXPECT_EQ(cart->activeCart().numOfPeople, before);
}

// Digits and Backspace typed on the keyboard change the count as the keypad keys do.
TEST_F(MainModalTest, TheGuestCountTakesTheKeyboard) {
  // The keys go to whatever widget has the focus after opening, without a click first, because
  // that is where a user's typing would land.
  std::vector<std::int64_t> got;
  auto shown = zelmora_test::start(
      MainModal::showInputPaxModal(page, holders(), 2, [&](std::int64_t n) { got.push_back(n); }));
  // Delivers the calls queued during the opening before the focus is read; the checks below need
  // it inside the frame by then.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  QWidget* focus = frame()->window()->focusWidget();
  ASSERT_NE(focus, nullptr);
  ASSERT_TRUE(frame()->isAncestorOf(focus));
  // Backspace removes the 2 the sheet opened with; without it typing 12 would follow that digit.
  QTest::keyClick(focus, Qt::Key_Backspace);
  QTest::keyClicks(focus, qs("12"));
  EXPECT_EQ(find<EditOrderMemberWidget>("editOrderMemberWidget")->count().text(), qs("12"));
  find<QLineEdit>("paxField")->setFocus();
  QTest::keyClick(find<QLineEdit>("paxField"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_EQ(got, std::vector<std::int64_t>{12});
}

// The frame covers the area around its box too, so a click at (5, 5) on the frame is a tap outside
// the box.
TEST_F(MainModalTest, OnTheDesktopATapOutsideKeepsTheGuestSheetAndEscapeLeavesIt) {
  auto shown = zelmora_test::start(MainModal::showInputPaxModal(page, holders(), 2));
  QTest::mouseClick(frame(), Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_FALSE(shown->done);
  EXPECT_NE(find("editOrderMemberWidget"), nullptr);

  find<QLineEdit>("paxField")->setFocus();
  QTest::keyClick(find<QLineEdit>("paxField"), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  // Escape leaves with no result, unlike the false that a confirmed desktop sheet gives.
  EXPECT_EQ(shown->get(), std::nullopt);
}

// On phones the guest sheet confirms with true (the flows that open it ignore it) and a tap
// outside closes it with no result.
TEST_F(MainModalTest, OnPhonesTheGuestSheetCompletesWithTrueAndATapOutsideClosesIt) {
  // The rig was built for the desktop; the flag reaches the sheets opened from here on and is
  // restored at the end of the test.
  zelmora_test::ScopedCompactLayout compact;
  auto confirmed = zelmora_test::start(MainModal::showInputPaxModal(page, holders(), 2));
  tapNamed("suggest_4");
  tapNamed("confirmButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed->done; }, 2000));
  EXPECT_EQ(confirmed->get(), std::optional(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 4; }, 2000));

  auto dismissed = zelmora_test::start(MainModal::showInputPaxModal(page, holders(), 2));
  ASSERT_NE(find("editOrderMemberWidget"), nullptr);
  QTest::mouseClick(frame(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dismissed->done; }, 2000));
  EXPECT_EQ(dismissed->get(), std::nullopt);
  // The second sheet was opened with 2 and dismissed, so the 4 confirmed before has to remain.
  EXPECT_EQ(cart->activeCart().numOfPeople, 4);
}

// The walk starts at the field and lists it first; six steps give seven names, of which the first
// six are compared.
TEST_F(MainModalTest, TheGuestSheetWalksByTabAndItsTextsAreReadable) {
  auto shown = zelmora_test::start(MainModal::showInputPaxModal(page, holders(), 2));
  QApplication::processEvents();
  const QStringList walk = tabWalk(find<QLineEdit>("paxField"), 6);
  EXPECT_EQ(walk.mid(0, 6), (QStringList{qs("paxField"), qs("suggest_1"), qs("suggest_2"),
                                         qs("suggest_4"), qs("suggest_5"), qs("suggest_10")}));
  // Comparing with an empty list makes a failure print the texts that are hard to read.
  EXPECT_EQ(lowContrastTexts(frame()->box()), QStringList());
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

TEST_F(MainModalTest, TheCartHeaderOpensTheRealGuestSheetThroughTheHub) {
  signIn({}, true);
  // The header's guest count is tapped below, so the cart is given a table first and the test
  // waits until it has arrived.
  cart->add(UpdateTableEvent{cart_test::table("5")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->crrTable().has_value(); }, 2000));
  CartViewDeps d = deps();
  // Replaces the rig's own modals by the real hub, so the tap runs the whole way from the header
  // through the sheet to the cart.
  d.modals = MainModal::forCart(holders());
  auto* header = mount(new CartHeaderInfoWidget(
      d, [] {}, [] {}));
  click(header->findChild<QWidget*>(qs("guestCount")));
  ASSERT_NE(find<EditOrderMemberWidget>("editOrderMemberWidget"), nullptr);
  tapNamed("suggest_4");
  tapNamed("confirmButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().numOfPeople == 4; }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->depth() == 1; }, 2000));
}

// --- the receipt choice ------------------------------------------------------------------------

struct ReceiptCalls {
  // Counts the closes and keeps the choices in the order they came; the second part of a choice is
  // empty for a type that asks for no value.
  int closed = 0;
  std::vector<std::pair<DisplayReceiptType, std::optional<QString>>> chosen;
};

TEST(ReceiptValueTest, NumbersAndAddressesAreCheckedByType) {
  using T = DisplayReceiptType;
  // The punctuation of a phone number is dropped and the country code put in front; blanks around
  // an address are cut off. A number too short, an address without a domain and an empty entry are
  // refused.
  struct Case {
    T type;
    const char* typed;
    QString value;  // empty: refused
  } cases[] = {
      {T::sms, "(415) 555-2671", qs("+14155552671")},
      {T::sms, "555", {}},
      {T::sms, "", {}},
      {T::email, "ana@example.com", qs("ana@example.com")},
      {T::email, " ana@example.com ", qs("ana@example.com")},
      {T::email, "ana@", {}},
      {T::email, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto checked = ReceiptTypeValueInputWidget::check(c.type, qs("US"), qs(c.typed));
    EXPECT_EQ(checked.value, c.value);
    // Exactly one of the two is set: a refused entry has an error and an empty value, an accepted
    // one a value and no error.
    EXPECT_EQ(checked.error.has_value(), c.value.isEmpty());
  }
  EXPECT_EQ(DisplayReceiptTypes::getName(T::sms), qs("SMS"));
  EXPECT_EQ(DisplayReceiptTypes::getName(T::email), qs("Email"));
  EXPECT_EQ(DisplayReceiptTypes::getName(T::print), qs("Print"));
  EXPECT_EQ(DisplayReceiptTypes::getHintText(T::email),
            qs("Enter your email to receive your digital receipt."));
}

TEST_F(MainModalTest, SmsAsksForTheNumberFirstAndADismissedEntryCallsNothing) {
  ReceiptCalls calls;
  // The amounts belong together: 3000 less 2500 leaves the 500 of the change row.
  ReceiptAmounts amounts{2500, 3000, 500};
  auto shown = zelmora_test::start(MainModal::showNewReceipt(
      page, [&] { ++calls.closed; },
      [&](DisplayReceiptType type, std::optional<QString> value) {
        calls.chosen.emplace_back(type, value);
      },
      amounts));
  EXPECT_NE(find("totalRow"), nullptr);
  EXPECT_NE(find("changeRow"), nullptr);
  screenshot("new_receipt_sheet");
  tapNamed("receipt_sms");
  // Page, receipt sheet and value sheet make three; the choice is reported only after the value
  // sheet has been confirmed.
  ASSERT_EQ(root->depth(), 3);
  EXPECT_NE(find("receiptTypeValueInputWidget"), nullptr);
  screenshot("receipt_value_sheet");
  QTest::keyClick(frame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 2; }, 2000));
  // Lets the receipt sheet go on after the dismissed entry, so a choice reported by mistake would
  // be in the list by now.
  QApplication::processEvents();
  EXPECT_TRUE(calls.chosen.empty());
  EXPECT_NE(find("newReceiptWidget"), nullptr) << "the receipt sheet stays";

  tapNamed("receipt_sms");
  auto* input = find<QLineEdit>("receiptValue");
  QTest::keyClicks(input, qs("555"));
  // "555" is refused in place: the value sheet stays open with its error, and the same field can
  // be corrected.
  tapNamed("confirmButton");
  EXPECT_TRUE(find("receiptValueError")->isVisibleTo(frame())) << "too short a number";
  // setText replaces the refused entry, where typing would have added to it.
  input->setText(qs("(415) 555-2671"));
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->depth() == 2; }, 2000));
  QApplication::processEvents();
  ASSERT_EQ(calls.chosen.size(), 1u);
  EXPECT_EQ(calls.chosen[0].first, DisplayReceiptType::sms);
  EXPECT_EQ(calls.chosen[0].second, qs("+14155552671"));
  EXPECT_EQ(calls.closed, 0);

  throttle.clock->advance(300ms);  // Return pressed Confirm: the buttons' shared throttle
  tapNamed("receipt_print");
  ASSERT_EQ(calls.chosen.size(), 2u);
  EXPECT_EQ(calls.chosen[1].first, DisplayReceiptType::print);
  EXPECT_EQ(calls.chosen[1].second, std::nullopt);
  EXPECT_EQ(root->depth(), 2) << "print asks nothing";
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// Two throttles are at work, each with its own time: the buttons' press throttle follows
// throttle.clock, the close action's tag follows timers. The steps move them separately to tell
// one from the other.
TEST_F(MainModalTest, TheReceiptSheetClosesOnlyByItsCloseActionsWhichAreThrottled) {
  ReceiptCalls calls;
  auto shown = zelmora_test::start(MainModal::showNewReceipt(
      page,
      [&] {
        // Counted before the pop, so the count is right even while the sheet is being closed.
        ++calls.closed;
        root->pop();
      },
      [](DisplayReceiptType, std::optional<QString>) {}));
  EXPECT_EQ(find("totalRow"), nullptr) << "no amounts given";
  QTest::mouseClick(frame(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(root->depth(), 2) << "not dismissible";

  auto* noReceipt = find<ButtonContainer>("noReceipt");
  // A plain click, not tapNamed, which would move the timers 500 ms and free the close tag that
  // the second sheet has to find blocked.
  QTest::mouseClick(noReceipt, Qt::LeftButton);
  EXPECT_EQ(calls.closed, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));

  // Within 500 ms a second close is dropped, after it one runs again.
  auto again = zelmora_test::start(MainModal::showNewReceipt(
      page, [&] { ++calls.closed; }, [](DisplayReceiptType, std::optional<QString>) {}));
  // Frees the button for another press but leaves the close tag held, so the click below gets
  // through to the action and is dropped there.
  throttle.clock->advance(300ms);
  QTest::mouseClick(find<ButtonContainer>("noReceipt"), Qt::LeftButton);
  EXPECT_EQ(calls.closed, 1) << "the close tag is still blocked";
  // Now the tag runs out as well, and the same click counts.
  timers->advance(500ms);
  throttle.clock->advance(300ms);
  QTest::mouseClick(find<ButtonContainer>("noReceipt"), Qt::LeftButton);
  EXPECT_EQ(calls.closed, 2);
  timers->advance(500ms);
  // Escape runs the cross.
  find("noReceipt")->setFocus();
  QTest::keyClick(find("noReceipt"), Qt::Key_Escape);
  // This sheet's callback only counts and does not pop, so the sheet is still open and has to be
  // closed by hand.
  EXPECT_EQ(calls.closed, 3);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->done; }, 2000));
}

TEST_F(MainModalTest, TheReceiptSheetsWalkByTabAndTheirTextsAreReadable) {
  auto shown = zelmora_test::start(MainModal::showNewReceipt(
      page, [] {}, [](DisplayReceiptType, std::optional<QString>) {},
      ReceiptAmounts{2000, 2000, 0}));
  QApplication::processEvents();
  // Three steps from the first button give four names, the start included.
  EXPECT_EQ(tabWalk(find("receipt_sms"), 3), (QStringList{qs("receipt_sms"), qs("receipt_email"),
                                                          qs("receipt_print"), qs("noReceipt")}));
  EXPECT_EQ(lowContrastTexts(frame()->box()), QStringList());
  tapNamed("receipt_email");
  QApplication::processEvents();
  EXPECT_EQ(lowContrastTexts(frame()->box()), QStringList());
  EXPECT_EQ(find<QLineEdit>("receiptValue")->placeholderText(), qs("Input email"));
  // Two pops: the value sheet lies over the receipt sheet, whose task ends only when it is closed
  // itself.
  root->pop();
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

TEST_F(MainModalTest, PrintTimerHasNoCloseIconAndATapOutsideClosesIt) {
  auto shown = zelmora_test::start(MainModal::printTimerDialog(page));
  auto* popup = dynamic_cast<BasePopup*>(frame());
  ASSERT_NE(popup, nullptr);
  // With no cross in the popup, the tap outside checked below has to be enough to close it.
  EXPECT_EQ(popup->closeButton(), nullptr);
  EXPECT_NE(find("printTimerPicture"), nullptr);
  EXPECT_EQ(find<QLabel>("printTimerText")->text(), qs("Your receipt will be available shortly."));
  EXPECT_EQ(lowContrastTexts(popup->box()), QStringList());
  screenshot("print_timer_popup");
  QTest::mouseClick(frame(), Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// --- discounts ---------------------------------------------------------------------------------

TEST_F(MainModalTest, TheCreateDiscountToastFollowsOnlyATrueResult) {
  signIn({});
  // The result is an untyped std::any, so an empty one and a false one are separate cases; neither
  // may announce a success.
  struct Case {
    const char* what;
    std::any result;
    int toasts;
  } cases[] = {{"none", std::any(), 0}, {"false", std::any(false), 0}, {"true", std::any(true), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto shown = zelmora_test::start(MainModal::showCreateDiscountModal(page, holders(), qs("m1")));
    ASSERT_NE(frame()->findChild<CreateDiscountBottomSheet*>(), nullptr);
    EXPECT_EQ(sheetTitle(), qs("Create discount"));
    if (c.toasts) screenshot("create_discount_sheet");
    // Pops the sheet with the given result in place of filling it in, so the test covers what the
    // hub does afterwards and not the form.
    root->pop(c.result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    const QStringList texts = toastTexts();
    EXPECT_EQ(texts.size(), c.toasts);
    if (c.toasts) {
      EXPECT_EQ(texts.value(0), qs("Create discount successfully!"));
    }
    // Takes the toast away before the next round counts again.
    timers->advance(ToastHost::kDuration);
  }
}

TEST_F(MainModalTest, TheDiscountAndExtraFeeSheetsOpenThroughTheHub) {
  signIn({});
  auto shown = zelmora_test::start(MainModal::showDiscountModal(page, holders()));
  EXPECT_EQ(sheetTitle(), qs("Discount"));
  auto* sheet = frame()->findChild<DiscountBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  settle();
  // One load for the opening, made after the sheet's first layout; hence the settle before it.
  EXPECT_EQ(discountInteractor->loads.size(), 1u);
  // "Create" with a manager's approval opens the create sheet over it.
  prompt->answer = qs("manager-7");
  // The prompt answers with a manager at once. The title is always read from the topmost frame, so
  // its change shows that the create sheet lies on top, and its return that the discount sheet was
  // kept below.
  click(sheet->discountTab()->createButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetTitle() == qs("Create discount"); }, 2000));
  EXPECT_NE(frame()->findChild<CreateDiscountBottomSheet*>(), nullptr);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetTitle() == qs("Discount"); }, 2000));
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));

  // The rig may already have asked for extra fees, so the test compares with the count from before
  // the opening.
  const int feeLoads = cartInteractor->extraFeeCalls;
  auto fees = zelmora_test::start(MainModal::showExtraFeeModal(
      page, holders(), OrderContext{.channel = OrderChannel::dineIn}, false));
  EXPECT_EQ(sheetTitle(), qs("Add new extra fee"));
  EXPECT_NE(find("extraFeeBottomSheet"), nullptr);
  settle();
  EXPECT_EQ(cartInteractor->extraFeeCalls, feeLoads + 1);
  QTest::keyClick(frame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fees->done; }, 2000));
}

// Closes the sheet while its detail holder waits for an answer, which is when a holder left open
// would still publish into a sheet that is gone.
TEST_F(MainModalTest, TheLineDiscountsOwnDetailHolderIsClosedWithTheSheet) {
  signIn({});
  cart->add(AddItemEvent{line("p1", 1000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 2000));
  // A copy, so later changes in the cart do not alter the line the sheets are opened with.
  const Product cartLine = cart->activeCart().items->front();
  auto shown =
      zelmora_test::start(MainModal::showDiscountItemModal(page, holders(), qs("m1"), cartLine));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(sheetTitle(), qs("Create discount item"));
  screenshot("discount_item_sheet");
  // Keeps the first holder alive after its sheet has gone, so its state can still be read, and
  // remains the first when `made` is replaced.
  std::shared_ptr<ProductDetailBloc> first = made;

  zelmora_test::CoroGate gate;
  detailInteractor->gate = &gate;
  first->add(GetProductByIdEvent{qs("p1"), qs("shop-1")});
  // Waits until the call really hangs at the gate; only then does closing the sheet leave an
  // answer on its way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.hasWaiters(); }, 2000));
  const ProductDetailState waiting = first->state();
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_TRUE(first->isClosed());
  // Lets the late answer through to the closed holder; the state must stay as it was while
  // waiting.
  gate.open();
  QApplication::processEvents();
  EXPECT_EQ(first->state(), waiting) << "a closed holder publishes nothing";

  auto again =
      zelmora_test::start(MainModal::showDiscountItemModal(page, holders(), qs("m1"), cartLine));
  EXPECT_NE(made, first) << "every opening gets a fresh holder";
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->done; }, 2000));
}

TEST_F(MainModalTest, TheLineDiscountEditGoesThroughTheDetailHolderToTheCart) {
  signIn({});
  // The scripted answer matches what the sheet works out below: 1000 less 15 % is 850.
  cartInteractor->discountItemAnswer = [] {
    return BaseResponse<DiscountItemRes>{
        .data = DiscountItemRes{.price = 850, .discountId = qs("di-1")}, .isSuccess = true};
  };
  cart->add(AddItemEvent{line("p1", 1000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 2000));
  const Product cartLine = cart->activeCart().items->front();
  auto shown =
      zelmora_test::start(MainModal::showDiscountItemModal(page, holders(), qs("m1"), cartLine));
  auto* sheet = frame()->findChild<CreateDiscountItemBottomSheet*>();
  ASSERT_NE(sheet, nullptr);
  // The click makes the discount field the one the keypad writes to.
  click(find<DiscountOutlinedField>("discount")->input());
  tapNamed("key_1");
  tapNamed("key_5");
  // 1 and 5 make 15, read as a percentage: 10.00 less 1.50 is 8.50. This is shown before anything
  // has been confirmed.
  EXPECT_EQ(sheet->fields().newPrice().text(), qs("8.50"));
  tapNamed("confirmButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return cart->activeCart().items->front().manualDiscount.has_value(); }, 2000));
  // The discount was put on the existing line; a second line would mean that the edit had been
  // added as a new product.
  EXPECT_EQ(cart->activeCart().items->size(), 1u);
  EXPECT_TRUE(made->isClosed());
  ASSERT_TRUE(made->state().product.has_value()) << "the line was loaded for the edit";
  EXPECT_EQ(made->state().product->id, qs("p1"));
}

// --- the small input sheets ----------------------------------------------------------------------

// The small input sheets of the sale, each with its title and body.
class InputSheetsTest : public MainModalTest {
 protected:
  // `open` is a function because the sheet must not open until the loop reaches it. `body` is null
  // where the test looks for no particular widget.
  struct Case {
    const char* what;
    std::function<QCoro::Task<>()> open;
    const char* body;
    QString title;
  };
  // The lambdas use nothing but the fixture, so they stay valid after this function returns, for
  // as long as the test runs.
  std::vector<Case> inputSheets() {
    return {
        {"ticket", [&] { return MainModal::showChooseTicketModal(page, holders(), {}, {}, 12); },
         "inputTicketBottomSheet", qs("Input ticket number")},
        {"customer", [&] { return MainModal::showCustomerInfoModal(page, {}); },
         "inputCustomerInfoBottomSheet", qs("Add customer information")},
        {"information",
         [&] {
           OrderInformation info;
           info.customerInfo = qs("Lan");
           info.subTotal = 1200;
           info.totalAmount = 1300;
           return MainModal::showOrderInformationModal(page, info);
         },
         nullptr, qs("Information")},
    };
  }
};

TEST_F(InputSheetsTest, TheInputSheetsOpenUnderTheirTitles) {
  // Each sheet is closed before the next one opens, so frame() is the sheet of the current case.
  for (const auto& c : inputSheets()) {
    SCOPED_TRACE(c.what);
    auto shown = zelmora_test::start(c.open());
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(sheetTitle(), c.title);
    if (c.body) {
      EXPECT_NE(find(c.body), nullptr);
    }
    QApplication::processEvents();
    EXPECT_EQ(lowContrastTexts(frame()->box()), QStringList());
    screenshot((std::string(c.what) + "_sheet").c_str());
    QTest::keyClick(frame(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  }
}

// The input sheets, the guest count and the note built in the smallest and the largest window,
// at that window's scale: nothing cut.
class InputSheetsPicturesTest : public InputSheetsTest, public testing::WithParamInterface<QSize> {
 protected:
  // Waits for the entrance to end and then pictures the whole window. A missing frame ends only
  // this helper, with the name of the picture in the failure.
  void shot(const std::string& stem) {
    ModalFrame* f = frame();
    ASSERT_NE(f, nullptr) << stem;
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    zelmora_test::edgeShot(root, QString::fromStdString(stem));
  }
};

TEST_P(InputSheetsPicturesTest, TheSheetsAtTheEdgeSizes) {
  // Comes before any sheet is opened, because the sheets are built for the window's size and scale
  // at that time.
  zelmora_test::useWindowSize(root, GetParam());
  signIn({}, true);
  for (const auto& c : inputSheets()) {
    SCOPED_TRACE(c.what);
    auto shown = zelmora_test::start(c.open());
    shot(std::string(c.what) + "_sheet");
    QTest::keyClick(frame(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  }
  auto pax = zelmora_test::start(MainModal::showInputPaxModal(page, holders(), 2));
  shot("guest_count_sheet");
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pax->done; }, 2000));
  auto note = zelmora_test::start(MainModal::showNoteModal(page, qs("no onion")));
  shot("note_sheet");
  QTest::keyClick(frame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return note->done; }, 2000));
}

TEST_P(InputSheetsPicturesTest, TheSaleSheetsAtTheEdgeSizes) {
  zelmora_test::useWindowSize(root, GetParam());
  signIn({}, true);
  auto table = zelmora_test::start(MainModal::showChooseTableModal(page, holders(), {}));
  settle();
  // The sheet is looked up anew on each try and cardsLaidOut accepts null, so the wait may begin
  // before the sheet is there.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return cardsLaidOut(find<ChooseTableBottomSheet>("chooseTableBottomSheet")); }, 2000));
  shot("choose_table_sheet");
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->done; }, 2000));

  auto create = zelmora_test::start(MainModal::showCreateDiscountModal(page, holders(), qs("m1")));
  shot("create_discount_sheet");
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return create->done; }, 2000));

  // The line-discount sheet needs a line to show, so one is added and awaited first.
  cart->add(AddItemEvent{line("p1", 1000)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cart->activeCart().items->size() == 1; }, 2000));
  auto item = zelmora_test::start(MainModal::showDiscountItemModal(
      page, holders(), qs("m1"), cart->activeCart().items->front()));
  shot("discount_item_sheet");
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item->done; }, 2000));

  // Long amounts test the width of the rows; they still agree, as 1500000 less 1250000 is 250000.
  auto receipt = zelmora_test::start(MainModal::showNewReceipt(
      page, [] {}, [](DisplayReceiptType, std::optional<QString>) {},
      ReceiptAmounts{1250000, 1500000, 250000}));
  shot("new_receipt_sheet");
  tapNamed("receipt_sms");
  ASSERT_NE(find("receiptTypeValueInputWidget"), nullptr);
  shot("receipt_value_sheet");
  root->pop();
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return receipt->done; }, 2000));
  // The sheets have slid away before the popup is pictured.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->findChildren<ModalFrame*>().isEmpty(); }, 3000));

  auto timer = zelmora_test::start(MainModal::printTimerDialog(page));
  shot("print_timer_popup");
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return timer->done; }, 2000));
}

// Runs both tests of the class for each edge size, and the size becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(EdgeSizes, InputSheetsPicturesTest,
                         testing::ValuesIn(zelmora_test::kEdgeWindowSizes),
                         zelmora_test::edgeSizeName);

// Two ways to end up without a note: confirming an empty one returns an empty string, leaving by
// Escape returns nothing. A caller needs the difference to clear a note or keep it.
TEST_F(MainModalTest, TheNoteComesBackEditedAndNoneWhenClosedWithoutConfirm) {
  auto shown = zelmora_test::start(MainModal::showNoteModal(page, qs("no onion")));
  EXPECT_EQ(sheetTitle(), qs("Note"));
  auto* editor = find<QPlainTextEdit>("note");
  EXPECT_EQ(editor->toPlainText(), qs("no onion"));
  editor->setPlainText(QString());
  tapNamed("confirmButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_EQ(shown->get(), std::optional(QString())) << "an emptied note is still an answer";

  // Opened with no note to edit, the sheet still gives no result on Escape, not an empty text.
  auto closed = zelmora_test::start(MainModal::showNoteModal(page, std::nullopt));
  screenshot("note_sheet");
  QTest::keyClick(frame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 2000));
  EXPECT_EQ(closed->get(), std::nullopt);
}

}  // namespace
}  // namespace zelmora::cart_view_test
