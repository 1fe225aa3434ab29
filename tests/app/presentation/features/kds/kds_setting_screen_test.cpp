// The kitchen settings screen over the real settings holder with a fake kitchen repository: the
// menu and the Printers page by the user's right, the first loads and the printer search, the
// appearance and item-summary pages' pending choice against a saved value that arrives later,
// the filtering page's switches, lists and saving, the transition rows and their sheet, refused
// saves, the way back to the kitchen, keyboard, contrast and screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>

#include "app/common/utils/date_time_utils.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_state.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/bloc/kds_setting_rules.h"
#include "app/presentation/features/kds/screens/kds_setting_pages.h"
#include "app/presentation/features/kds/screens/kds_setting_screen.h"
#include "app/presentation/features/kds/sheets/kds_transition_time_modal.h"
#include "app/presentation/features/kds/widgets/kds_home_widgets.h"
#include "app/presentation/features/kds/widgets/kds_setting_filtering.h"
#include "app/presentation/features/settings/screens/setting_screen.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "kds_fake_repository.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/kds/kds_toast_texts.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/manual_timer_scheduler.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora_test {
namespace {

using namespace zelmora;

// The catalogue as the test sets it.
class SettingCatalogue final : public Cubit<ProductState> {
 public:
  SettingCatalogue() : Cubit(ProductState{}) {}
  // Both lists go out in a single emitted state, so a listener never sees new products beside old
  // categories.
  void set(std::vector<Category> categories, std::vector<Product> products) {
    emitState(state().copyWith({.products = makeSharedList(std::move(products)),
                                .categories = makeSharedList(std::move(categories))}));
  }
};

// The name may be missing; the rules test expects such a category to be listed with an empty name,
// ahead of the named ones.
Category settingCategory(const QString& id, std::optional<QString> name,
                         CategoryType type = CategoryType::defaultType) {
  Category c;
  c.id = id;
  c.name = std::move(name);
  c.type = type;
  return c;
}

Product settingProduct(const QString& id, std::optional<QString> name,
                       ProductType type = ProductType::simple) {
  Product p;
  p.id = id;
  p.name = std::move(name);
  p.type = type;
  return p;
}

QStringList namesOf(const std::vector<KdsFilterEntry>& entries) {
  QStringList names;
  for (const KdsFilterEntry& e : entries) names << e.name;
  return names;
}

// A reply that reports success and sets no setting of its own, so a state that changes after a
// save shows the value that was sent. Tests assign it to the repository before saving, because the
// default reply is a refusal.
BaseResponse<KdsShopSetting> accepted() {
  return BaseResponse<KdsShopSetting>{.isSuccess = true};
}

// The fixture holds the real settings and user cubits over fakes and builds the window only in
// open(). A test can therefore prepare rights, server answers and the catalogue first, then drive
// the screen through the helpers below.
class KdsSettingScreenTest : public ::testing::Test {
 protected:
  KdsSettingScreenTest() {
    // The printer bloc is made in the constructor body because its dependencies have to be filled
    // from the temporary store first.
    PrinterDeviceBlocDeps printerDeps;
    printerDeps.data = store.data;
    printers = std::make_shared<PrinterDeviceBloc>(std::move(printerDeps));
  }
  void TearDown() override {
    // The window goes first, while the cubits and counters it refers to still exist; the event
    // pass then runs work that its closing queued. The stop callback writes to this fixture, so it
    // must run before the fixture is gone.
    root.reset();
    QCoreApplication::processEvents();
  }

  // The user signs in with these rights; none: nobody is signed in.
  void signIn(std::optional<std::vector<UserPermissionEnum>> rights) {
    // Without rights nothing is loaded, and the user cubit stays in the state it was created with.
    if (!rights) return;
    // The profile is filled before the cubit is asked to load the user, since the cubit reads it
    // through this auth object.
    auth->profile.user.id = u"cook-1"_s;
    auth->profile.user.rights = *rights;
    runTask(user->getUserInfo());
  }

  void open(QSize size = {1280, 800}) {
    root = std::make_unique<Navigator>();
    // The size also sets the design scale, so it comes before the pages are built and measured.
    useWindowSize(root.get(), size);
    KdsSettingScreenDeps deps{.config = config,
                              .catalogue = catalogue,
                              .canUseHardwareSetting = hardwareRightOf(user),
                              .printers = PrinterStationDeps{.printers = printers},
                              .startDiscovery = [this]() -> QCoro::Task<bool> {
                                // The callbacks only count their calls and report false, so no
                                // real printer search runs during a test.
                                ++starts;
                                co_return false;
                              },
                              .stopDiscovery = [this]() -> QCoro::Task<bool> {
                                ++stops;
                                co_return false;
                              }};
    // An empty page lies under the settings screen, which gives the navigator something to return
    // to when the screen is left.
    root->open(std::make_unique<Route>(RouteSettings{u"/"_s}, [] { return new QWidget; }));
    root->open(std::make_unique<Route>(RouteSettings{RouteName::kdsSetting}, [this, deps] {
      // The screen is built inside the route, so its pointer is caught here; the helpers below
      // depend on it.
      return screen = new KDSSettingScreen(deps);
    }));
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    root->activateWindow();
    // Waits for the first request for the shop settings, not for its answer to be applied. A test
    // that needs a server value must wait for that value itself. The count belongs to the
    // repository, so a second open() in one test passes at once unless the count is reset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repo->shopSetting.count >= 1; }, 3000));
    QCoreApplication::processEvents();
  }
  KdsSettingContainer* container() const { return screen->container(); }
  // Changes the page through the menu's controller rather than by a click, so it works without
  // knowing where an entry is drawn.
  void select(const QString& id) { container()->controller()->updateMenuSelected(id); }
  // The click goes through the real mouse path. An assertion that fails in here ends only this
  // helper, and the calling test carries on.
  void tap(QWidget* w) {
    ASSERT_TRUE(w);
    // Taps are throttled by a clock that the fixture controls. Moving it a second ahead keeps a
    // tap that closely follows another from being dropped.
    throttle.clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
  }
  // Clicks the switch of `row` in `list`.
  void flip(KdsFilterListView* list, int row) {
    // The switch is painted by the row delegate and is no widget of its own, so its place is
    // computed with the delegate's own layout and the click goes to the viewport. Scrolling comes
    // first, because the visual rectangle is only useful for a row that is in view.
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const auto l = KdsFilterRowDelegate::layoutOf(list->visualRect(index), index.data().toString());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, l.toggle.center().toPoint());
    QCoreApplication::processEvents();
  }
  // Searches the whole window, as the sheet is not part of the page that opened it. Null means no
  // sheet is open, and the tests wait on that after closing one.
  KdsSettingTransitionTimeModal* sheet() const {
    return root->findChild<KdsSettingTransitionTimeModal*>();
  }
  // Rows 0 and 1 belong to to-go orders, 2 and 3 to dine-in ones. The transitions page must be the
  // one shown, or the click would land on a hidden row.
  void openSheet(int row) {
    tap(container()
            ->transitions()
            ->rows()[static_cast<std::size_t>(row)]
            ->findChild<InkwellWidget*>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() != nullptr; }, 2000));
  }

  ScopedDesignScale designScale;  // puts back the scale a window size set
  ScopedThrottleClock throttle;
  TempDataManager store;
  // The config cubit shares this repository, so a test can script an answer here and then read
  // which saves were sent. It is declared before the cubit because the cubit's initialiser uses
  // it.
  std::shared_ptr<FakeKdsRepository> repo = std::make_shared<FakeKdsRepository>();
  std::shared_ptr<KdsConfigCubit> config = std::make_shared<KdsConfigCubit>(repo, nullptr);
  std::shared_ptr<SettingCatalogue> catalogue = std::make_shared<SettingCatalogue>();
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  // The initialiser reads auth, so it has to stay below that member.
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<PrinterDeviceBloc> printers;
  std::unique_ptr<Navigator> root;
  // Turns null when the screen is deleted, which lets a test wait for the screen to be really gone
  // after Escape.
  QPointer<KDSSettingScreen> screen;
  // Calls to start and stop the printer search, raised by the callbacks that open() hands over.
  int starts = 0;
  int stops = 0;
};

// ---- the screen -------------------------------------------------------------------------------

TEST_F(KdsSettingScreenTest, TheMenuFollowsTheHardwareRightAndTheSearchRunsWhileOpen) {
  using Rights = std::optional<std::vector<UserPermissionEnum>>;
  // Signing in is not enough: the cook with the kitchen right gets the same four entries as
  // nobody. Only the hardware right adds the fifth, Printers.
  const struct {
    const char* who;
    Rights rights;
    QStringList ids;
  } cases[] = {
      {"nobody signed in",
       std::nullopt,
       {u"appearance"_s, u"summary"_s, u"filtering"_s, u"transitions"_s}},
      {"a cook",
       Rights({UserPermissionEnum::kiosk_kitchen}),
       {u"appearance"_s, u"summary"_s, u"filtering"_s, u"transitions"_s}},
      {"hardware right",
       Rights({UserPermissionEnum::kiosk_kitchen, UserPermissionEnum::kiosk_hardware_setting}),
       {u"appearance"_s, u"summary"_s, u"filtering"_s, u"transitions"_s, u"printers"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    signIn(c.rights);
    // The counters are per opening, so they are cleared in each round. The request count matters
    // twice, since open() waits for it to reach one and a leftover would end that wait too early.
    starts = stops = 0;
    repo->shopSetting.count = 0;
    open();
    EXPECT_EQ(screen->appBar()->titleLabel()->fullText(), u"Setting"_s);
    QStringList ids, titles;
    for (const TabletMenu& m : container()->controller()->menus()) ids << m.id, titles << m.title;
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(titles.first(), u"Appearance"_s);
    // The two sides must agree: five titles with Printers among them, or fewer titles without it.
    EXPECT_EQ(titles.size() == 5, titles.contains(u"Printers"_s));
    EXPECT_EQ(container()->pages()->count(), c.ids.size());
    EXPECT_EQ(container()->printers() != nullptr, c.ids.size() == 5);
    EXPECT_EQ(root->findChild<HardwarePrintersControlView*>() != nullptr, c.ids.size() == 5);
    // Each entry shows the page at its place; the first is shown at the start.
    EXPECT_EQ(container()->shownPage(), container()->appearance());
    select(u"transitions"_s);
    EXPECT_EQ(container()->shownPage(), container()->transitions());
    if (c.ids.size() == 5) {
      select(u"printers"_s);
      EXPECT_EQ(container()->shownPage(), container()->printers());
    }
    // Moving between pages neither restarts nor ends the search; one start and one settings
    // request belong to one opening. The stop comes only when the window is destroyed.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(repo->shopSetting.count, 1);
    EXPECT_EQ(stops, 0);
    root.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
    // An empty profile and a new user cubit keep the rights of this round from reaching the next
    // one.
    auth->profile = {};
    user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  }
}

// This test uses its own navigator and an empty settings page, because it looks only at the route
// and at what happens to the orders after it closes.
TEST_F(KdsSettingScreenTest, TheSettingsButtonOpensTheScreenAndItsCloseReloadsTheOrders) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  auto orders = std::make_shared<KdsOrderBloc>(repo, timers);
  RouteTable table;
  table.setPage(RouteName::kdsSetting, [](const RouteSettings&) { return new QWidget; });
  Navigator navigator;
  navigator.open(
      std::make_unique<Route>(RouteSettings{RouteName::kds}, [] { return new QWidget; }));
  // The navigation call takes no navigator, so it finds the window and the routes through this
  // global root. It is cleared again at the end because both objects are locals of this test.
  AppNavigate::setRoot(&navigator, &table);
  bool ended = false;
  // The closure is a named local because the coroutine reaches its captures through it after being
  // suspended. It must therefore live until the walk has ended.
  auto walk = [&]() -> QCoro::Task<> {
    co_await KdsActionMixin::navigateSettings(orders);
    ended = true;
  };
  auto running = walk();
  QCoreApplication::processEvents();
  EXPECT_EQ(navigator.top()->settings().name, RouteName::kdsSetting);
  // No orders are asked for while the settings are still open, so the one request counted after
  // the pop comes from the close.
  EXPECT_EQ(repo->orders.count, 0);
  navigator.pop();
  // Both conditions are awaited, since the coroutine resumes through the event loop after the
  // route is popped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended && repo->orders.count == 1; }, 2000));
  AppNavigate::setRoot(nullptr, nullptr);
  orders->close();
}

// ---- appearance and item summary --------------------------------------------------------------

TEST_F(KdsSettingScreenTest, APendingSizeTakenBeforeTheServerAnswersIsSavedByItsButton) {
  // The server's "large" arrives after the page took the default "medium".
  repo->shopSetting.answer({KdsShopSetting{
      .settingKey = KdsShopSettingKeyEnum::appearance,
      .settingValue = KdsAppearanceSetting{KdsShopAppearanceSettingEnum::large}.toJson()}});
  open();
  KdsSettingAppearanceWidget* page = container()->appearance();
  // The page is built with the default, so the wait is for the cubit to take the server's value;
  // only then do the pending and the saved size differ.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return config->state().appearance.fontSize == KdsShopAppearanceSettingEnum::large; },
      2000));
  // The late answer moves the saved mark but leaves the pending choice alone. The result is a page
  // showing Medium with entry 3, Large, marked as saved and the button visible, so pressing it
  // would save Medium.
  EXPECT_EQ(page->pending(), KdsShopAppearanceSettingEnum::medium);
  EXPECT_EQ(page->dropdown()->shownText(), u"Medium"_s);
  EXPECT_EQ(page->dropdown()->saved(), 3);
  EXPECT_FALSE(page->saveButton()->isHidden());

  // The menu: each size in its own item size, the pending one bold, 48 high.
  QComboBox* combo = page->dropdown()->combo();
  // The record's text steps.
  const int sizes[] = {12, 14, 16, 18, 20};
  // The count is asserted before the loop, which reads the entries by position up to the fifth.
  ASSERT_EQ(combo->count(), 5);
  for (int i = 0; i < 5; ++i) {
    const QFont f = combo->itemData(i, Qt::FontRole).value<QFont>();
    EXPECT_EQ(f.pixelSize(), Theme::font(sizes[i], false).pixelSize()) << i;
    // Bold follows the pending choice, Medium at index 2, and not the saved one at index 3.
    EXPECT_EQ(f.bold(), i == 2) << i;
    EXPECT_EQ(combo->itemData(i, Qt::SizeHintRole).toSize().height(),
              Scale::px(Scale::w(KdsSettingDropdown::kEntryHeight)));
  }
  // The saved size is marked by its background instead, so both marks can stand in the menu at
  // once.
  EXPECT_EQ(combo->itemData(3, Qt::BackgroundRole).value<QColor>(),
            color(KdsSettingDropdown::kSavedFace));

  // Choosing the saved size hides the button; another one shows it and the preview follows.
  page->choose(KdsShopAppearanceSettingEnum::large);
  EXPECT_TRUE(page->saveButton()->isHidden());
  page->choose(KdsShopAppearanceSettingEnum::extra_large);
  EXPECT_FALSE(page->saveButton()->isHidden());
  // The preview follows the pending choice before anything is saved. For the largest size the item
  // text uses step 20 and the option line step 18.
  EXPECT_EQ(page->preview()->itemFont().pixelSize(), Theme::font(20, false).pixelSize());
  EXPECT_EQ(page->preview()->optionFont().pixelSize(), Theme::font(18, false).pixelSize());
  EXPECT_EQ(KdsAppearancePreview::sampleTexts(),
            (QStringList{u"#1001 • Bàn 05"_s, u"Tại bàn"_s, u"2x Phở Bò Đặc Biệt"_s,
                         u"- Thêm trứng chần, Ít hành"_s, u"1x Trà Đào Cam Sả"_s,
                         u"Ghi chú: Giảm 50% đường"_s}));

  repo->update.reply = accepted;
  tap(page->saveButton());
  // The button hides once the saved value has caught up with the pending one, so its hiding serves
  // as the sign that the save is finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->saveButton()->isHidden(); }, 2000));
  ASSERT_EQ(repo->updates.size(), 1u);
  EXPECT_EQ(repo->updates[0].appearance,
            KdsAppearanceSetting{KdsShopAppearanceSettingEnum::extra_large});
  EXPECT_EQ(config->state().appearance.fontSize, KdsShopAppearanceSettingEnum::extra_large);
  EXPECT_TRUE(kdsToastTexts(screen).isEmpty());
}

TEST_F(KdsSettingScreenTest, TheSummarySideIsChosenByArrowsAndSavedByReturn) {
  open();
  select(u"summary"_s);
  KdsSettingSummaryWidget* page = container()->summary();
  QComboBox* combo = page->dropdown()->combo();
  EXPECT_EQ(page->dropdown()->shownText(), u"Left"_s);
  EXPECT_TRUE(page->saveButton()->isHidden());
  combo->setFocus(Qt::TabFocusReason);
  // One step down from Left reaches Right. The arrow changes only the pending side; nothing is
  // sent until Return.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(page->pending(), KdsShopItemSummaryPositionEnum::right);
  EXPECT_FALSE(page->saveButton()->isHidden());
  repo->update.reply = accepted;
  // Return is pressed without tap(), so the throttle clock has to be moved by hand here.
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::keyClick(combo, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->saveButton()->isHidden(); }, 2000));
  ASSERT_EQ(repo->updates.size(), 1u);
  EXPECT_EQ(repo->updates[0].itemSummary,
            KdsItemSummarySetting{KdsShopItemSummaryPositionEnum::right});
}

TEST_F(KdsSettingScreenTest, ARefusedSaveSaysSoAndKeepsThePendingChoice) {
  open();
  // The default reply is a refusal.
  const QString failed = u"Something went wrong, please try again!"_s;
  KdsSettingAppearanceWidget* appearance = container()->appearance();
  // A size other than the saved Medium is needed, or the button would be hidden and could not be
  // tapped.
  appearance->choose(KdsShopAppearanceSettingEnum::small);
  tap(appearance->saveButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return kdsToastTexts(screen).contains(failed); }, 2000));
  // After the refusal the choice and the button stay, so the user can try again, while the cubit
  // keeps the old Medium.
  EXPECT_EQ(appearance->pending(), KdsShopAppearanceSettingEnum::small);
  EXPECT_FALSE(appearance->saveButton()->isHidden());
  EXPECT_EQ(config->state().appearance.fontSize, KdsShopAppearanceSettingEnum::medium);

  // Every refusal shows the same text, and an earlier message may still be on screen. Looking for
  // the text alone could find the old one, so the count before the save is compared with the count
  // after it.
  const auto refusedOnce = [&](const std::function<void()>& save) {
    const qsizetype before = kdsToastTexts(screen).count(failed);
    save();
    return QTest::qWaitFor([&] { return kdsToastTexts(screen).count(failed) > before; }, 2000);
  };
  select(u"summary"_s);
  container()->summary()->choose(KdsShopItemSummaryPositionEnum::right);
  EXPECT_TRUE(refusedOnce([&] { tap(container()->summary()->saveButton()); }));
  EXPECT_EQ(container()->summary()->pending(), KdsShopItemSummaryPositionEnum::right);

  select(u"filtering"_s);
  // The catalogue gets one category so that the list has a row 0 to flip.
  catalogue->set({settingCategory(u"c1"_s, u"Cà phê"_s)}, {});
  KdsSettingFilteringWidget* filtering = container()->filtering();
  flip(filtering->categoryList(), 0);
  EXPECT_TRUE(refusedOnce([&] { tap(filtering->saveButton()); }));
  EXPECT_EQ(filtering->pending().categories, std::vector<QString>{u"c1"_s});
  EXPECT_TRUE(filtering->canSave());

  select(u"transitions"_s);
  openSheet(2);
  // One and two minutes are a pair that may be saved: it differs from the default and yellow comes
  // before red. The refusal therefore comes from the repository and not from the sheet's own
  // check.
  sheet()->yellowPicker()->minutes()->setValue(1);
  sheet()->redPicker()->minutes()->setValue(2);
  EXPECT_TRUE(refusedOnce([&] { tap(sheet()->saveButton()); }));
  EXPECT_NE(sheet(), nullptr) << "the sheet stays open";
  EXPECT_EQ(config->state().transitionTimes.dineIn, TransitionTimeValue{});
  // Each of the four pages sent its save exactly once, and none was repeated after being refused.
  EXPECT_EQ(repo->updates.size(), 4u);
}

// ---- filtering --------------------------------------------------------------------------------

TEST(KdsSettingRulesTest, ListsLeaveOutGroupsAndBillablesAndSortWithoutAccents) {
  std::vector<Category> categories;
  // The name serves as the id too, as only the order of the names is checked.
  for (const QString& name : {u"Trà"_s, u"Ăn vặt"_s, u"Đồ uống"_s, u"bánh"_s, u"Cà phê"_s})
    categories.push_back(settingCategory(name, name));
  categories.push_back(settingCategory(u"g"_s, u"A group"_s, CategoryType::group));
  categories.push_back(settingCategory(u"n"_s, std::nullopt));
  // Case and accents don't count in the order: "Ăn vặt" sorts as A, the lower-case "bánh" falls
  // between A and C, and "Đồ uống" sorts as D, ahead of "Trà". The category without a name comes
  // first, and the group is left out although its name begins with A.
  EXPECT_EQ(namesOf(kdsFilterCategories(categories)),
            (QStringList{QString(), u"Ăn vặt"_s, u"bánh"_s, u"Cà phê"_s, u"Đồ uống"_s, u"Trà"_s}));
  const std::vector<Product> products{settingProduct(u"p1"_s, u"Trà đào"_s),
                                      settingProduct(u"p2"_s, u"Bida"_s, ProductType::billable),
                                      settingProduct(u"p3"_s, u"An"_s, ProductType::product)};
  // The billable product is dropped and the two other types stay. The input has "Trà đào" first,
  // so the result also shows the sorting.
  EXPECT_EQ(namesOf(kdsFilterProducts(products)), (QStringList{u"An"_s, u"Trà đào"_s}));

  // A flip: appended, or the first occurrence removed.
  const std::vector<QString> ids{u"a"_s, u"b"_s, u"a"_s};
  // Switching on appends at the end and leaves existing duplicates as they are.
  EXPECT_EQ(kdsFlipFilterId(ids, u"c"_s, true),
            (std::vector<QString>{u"a"_s, u"b"_s, u"a"_s, u"c"_s}));
  // With a, b, a the first "a" goes and the later one stays, leaving b, a.
  EXPECT_EQ(kdsFlipFilterId(ids, u"a"_s, false), (std::vector<QString>{u"b"_s, u"a"_s}));
  // Switching off an id that is not in the list returns the list unchanged.
  EXPECT_EQ(kdsFlipFilterId(ids, u"z"_s, false), ids);
}

TEST(KdsSettingRulesTest, TransitionTimesMaySaveWhenChangedAndOffOrYellowBeforeRed) {
  // The opened value for most cases: yellow after 300 seconds and red after 600.
  const TransitionTimeValue set{300, 600};
  // Two conditions must hold together: the pair differs from the opened one, and it is either 0/0
  // or has yellow strictly below red. So 600/600 fails on equality, while 0/120 passes by the same
  // comparison, with yellow off and only red in use.
  const struct {
    TransitionTimeValue opened, pending;
    bool valid;
  } cases[] = {
      {set, {0, 0}, true},     // both off after being set
      {set, set, false},       // unchanged
      {{}, {}, false},         // unchanged off
      {set, {300, 0}, false},  // yellow with red off
      {set, {600, 600}, false}, {set, {700, 600}, false},
      {set, {60, 120}, true},   {{}, {0, 120}, true},  // red only
  };
  for (const auto& c : cases)
    EXPECT_EQ(kdsCanSaveTransitionTime(c.pending, c.opened), c.valid)
        << c.pending.turnYellowAfter << "/" << c.pending.turnRedAfter;
}

TEST_F(KdsSettingScreenTest, TheSwitchesKeepOneListAndShowAllFollows) {
  // Both lists are given out of alphabetical order, so row numbers and catalogue positions differ:
  // row 0 is "Cà phê" among the categories and "Americano", id p2, among the products.
  catalogue->set(
      {settingCategory(u"c-tea"_s, u"Trà"_s), settingCategory(u"c-coffee"_s, u"Cà phê"_s)},
      {settingProduct(u"p1"_s, u"Bạc xỉu"_s), settingProduct(u"p2"_s, u"Americano"_s)});
  open();
  select(u"filtering"_s);
  KdsSettingFilteringWidget* page = container()->filtering();
  EXPECT_TRUE(page->showAllSwitch()->value());
  EXPECT_TRUE(page->categoriesButton()->isSelected());
  // The button stays visible on this page and is only disabled, unlike those of the appearance and
  // summary pages, which hide.
  EXPECT_FALSE(page->canSave()) << "nothing changed";
  EXPECT_FALSE(page->saveButton()->isHidden());

  // "Show all" off with nothing chosen: not savable.
  tap(page->showAllSwitch());
  EXPECT_FALSE(page->showAllSwitch()->value());
  // Turning "Show all" off does change the setting, but with both lists empty the kitchen would be
  // shown nothing, so saving is held back until something is chosen.
  EXPECT_FALSE(page->canSave());

  // A category, then a product: only the product is left.
  flip(page->categoryList(), 0);  // "Cà phê" sorts first
  EXPECT_EQ(page->pending().categories, std::vector<QString>{u"c-coffee"_s});
  EXPECT_FALSE(page->pending().showAll);
  EXPECT_TRUE(page->categoryList()->filterModel()->isChosen(0));
  tap(page->productsButton());
  EXPECT_EQ(page->shownList(), 1);
  EXPECT_TRUE(page->productsButton()->isSelected());
  flip(page->productList(), 0);  // "Americano"
  // Categories and products exclude each other: choosing p2 empties the category list in the same
  // step.
  EXPECT_EQ(page->pending(),
            (KdsFilteringSetting{.showAll = false, .categories = {}, .products = {u"p2"_s}}));
  // The hidden category list must follow as well, or it would still show "Cà phê" as chosen on the
  // next visit.
  EXPECT_FALSE(page->categoryList()->filterModel()->isChosen(0));
  EXPECT_TRUE(page->canSave());

  // The last product unchecked, by Space on its row: "Show all" is on again.
  page->productList()->setFocus(Qt::TabFocusReason);
  // Space acts on the current row, so the focus alone would not be enough.
  page->productList()->setCurrentIndex(page->productList()->model()->index(0, 0));
  QTest::keyClick(page->productList(), Qt::Key_Space);
  // Removing the last id turns "Show all" back on, so unchecking a row can't leave the page in the
  // state of filtering by nothing.
  EXPECT_TRUE(page->pending().showAll);
  EXPECT_TRUE(page->pending().products.empty());
  EXPECT_TRUE(page->showAllSwitch()->value());

  // Saved: the state's copy becomes the pending one and the button turns off.
  flip(page->productList(), 1);
  repo->update.reply = accepted;
  tap(page->saveButton());
  // Once the save is accepted the pending setting equals the saved one, and the lack of a
  // difference is what disables the button.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->canSave(); }, 2000));
  EXPECT_EQ(config->state().filtering.products, std::vector<QString>{u"p1"_s});
  EXPECT_EQ(repo->updates.back().filtering, page->pending());
  EXPECT_EQ(page->saveButton()->faceColor(), color(AppColors::disabled));

  // "Show all" on empties both lists.
  tap(page->showAllSwitch());
  // The result equals a default setting, so the product saved a moment ago is gone from the
  // pending one as well.
  EXPECT_EQ(page->pending(), KdsFilteringSetting{});
}

TEST_F(KdsSettingScreenTest, TheListsFollowTheCatalogueAndCutLongNames) {
  open();
  select(u"filtering"_s);
  KdsSettingFilteringWidget* page = container()->filtering();
  EXPECT_EQ(page->productList()->model()->rowCount(), 0);
  // Four repeats make a name far longer than two lines of the row can hold, which forces the cut.
  const QString longName = QString(u"Trà sữa trân châu đường đen size lớn thêm kem "_s).repeated(4);
  catalogue->set({settingCategory(u"g"_s, u"Nhóm"_s, CategoryType::group)},
                 {settingProduct(u"p1"_s, std::nullopt), settingProduct(u"p2"_s, longName),
                  settingProduct(u"p3"_s, u"Giờ bida"_s, ProductType::billable)});
  // Gives the lists a chance to handle the new catalogue before their rows are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(page->categoryList()->model()->rowCount(), 0) << "groups are not listed";
  // Three products went in and the billable one is left out. The unnamed product stays listed,
  // with an empty text, and sorts to row 0, which the height check below relies on.
  ASSERT_EQ(page->productList()->model()->rowCount(), 2) << "billables are not listed";

  // The layout is a static function of the rectangle and the name, so it can be measured without a
  // visible list.
  const QRect row(0, 0, 400, 200);
  const auto empty = KdsFilterRowDelegate::layoutOf(row, QString());
  EXPECT_TRUE(empty.shownName.isEmpty());
  const auto cut = KdsFilterRowDelegate::layoutOf(row, longName);
  const QStringList lines = cut.shownName.split(u'\n');
  // The row breaks the name into two lines at most, joined by a line feed, and only the last one
  // ends in an ellipsis. The width check allows one pixel for rounding.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(u"…"_s));
  const QFontMetricsF metrics(KdsFilterRowDelegate::nameFont());
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), cut.name.width() + 1);
  // The switch keeps its place at the right, 16 in from the edge, 12 after the name.
  const auto shortRow = KdsFilterRowDelegate::layoutOf(row, u"Trà"_s);
  // The name gets the width left over by the switch, so a long name can't push the switch aside
  // and the switches line up down the list.
  EXPECT_EQ(cut.toggle, shortRow.toggle);
  EXPECT_DOUBLE_EQ(cut.toggle.right(), row.width() - Scale::w(16));
  EXPECT_DOUBLE_EQ(cut.toggle.left() - cut.name.right(), Scale::w(12));
  // Two lines make the row taller than one; never more than two.
  KdsFilterRowDelegate delegate(page->productList());
  const QModelIndex unnamed = page->productList()->model()->index(0, 0);
  const QModelIndex named = page->productList()->model()->index(1, 0);
  EXPECT_TRUE(unnamed.data().toString().isEmpty());
  // An empty name still takes the height of one line, so the unnamed row can serve as the measure
  // for the long one.
  const int one = delegate.sizeHint({}, unnamed).height();
  const int two = delegate.sizeHint({}, named).height();
  EXPECT_GT(two, one);
  // A third line would add about two line spacings to the height of one row, so staying below that
  // bound rules it out.
  EXPECT_LT(two, one + 2 * metrics.lineSpacing());

  // The same list again rebuilds nothing; a new one replaces the rows.
  QSignalSpy resets(page->productList()->model(), &QAbstractItemModel::modelReset);
  catalogue->set({settingCategory(u"c1"_s, u"Trà"_s)}, {settingProduct(u"p1"_s, std::nullopt)});
  QCoreApplication::processEvents();
  EXPECT_EQ(page->productList()->model()->rowCount(), 1);
  EXPECT_EQ(page->categoryList()->model()->rowCount(), 1);
  // One new catalogue leads to exactly one reset of the product rows, although the state carries
  // categories and products together.
  EXPECT_EQ(resets.count(), 1);
}

// ---- transition times -------------------------------------------------------------------------

TEST(KdsTransitionTimeTextTest, SecondsReadAsHoursMinutesSeconds) {
  // 3725 seconds are one hour, two minutes and five seconds. The last case is longer than a day
  // and shows that the hours run on to 25 and don't wrap.
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {90, "00:01:30"}, {3725, "01:02:05"}, {90000, "25:00:00"}};
  KdsTransitionTimeItemWidget row(u"Turn Red After"_s, {});
  for (const auto& c : cases) {
    row.setSeconds(c.seconds);
    EXPECT_EQ(row.timeText(), QString::fromLatin1(c.text));
  }
}

TEST_F(KdsSettingScreenTest, EachRowOpensTheEditorOfItsServiceTypeWhichSavesAndCloses) {
  // The four values differ by service type, so a row or a sheet that read the wrong pair would
  // show up in the texts below.
  repo->shopSetting.answer({KdsShopSetting{
      .settingKey = KdsShopSettingKeyEnum::transition_times,
      .settingValue =
          KdsTransitionTimeSetting{.toGo = {300, 600}, .dineIn = {600, 1200}}.toJson()}});
  open();
  select(u"transitions"_s);
  const auto& rows = container()->transitions()->rows();
  // The answer arrives after the window opens, so the test waits for the last row: 1200 seconds
  // read as 00:20:00.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows[3]->timeText() == u"00:20:00"_s; }, 2000));
  QStringList shown;
  for (auto* r : rows) shown << r->labelText() + u" "_s + r->timeText();
  // The rows stand in a fixed order, to go before dine-in and yellow before red. The labels
  // repeat, so the position alone tells the service type.
  EXPECT_EQ(shown, (QStringList{u"Turn Yellow After 00:05:00"_s, u"Turn Red After 00:10:00"_s,
                                u"Turn Yellow After 00:10:00"_s, u"Turn Red After 00:20:00"_s}));

  // Both to-go rows open the to-go editor, unchanged and so not savable.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    openSheet(row);
    EXPECT_TRUE(sheet()->isToGo());
    EXPECT_EQ(sheet()->pending(), (TransitionTimeValue{300, 600}));
    // The stored 300 seconds are split across the picker's fields, giving 5 in the minutes.
    EXPECT_EQ(sheet()->yellowPicker()->minutes()->value(), 5);
    EXPECT_FALSE(sheet()->validated());
    QTest::keyClick(sheet(), Qt::Key_Escape);
    // The old sheet must be gone before the next one opens, or openSheet() would find it and end
    // its wait at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, 2000));
  }

  // Dine-in: yellow 5 min with red off is refused, both off is taken and saved.
  openSheet(3);
  EXPECT_FALSE(sheet()->isToGo());
  // The dine-in pair opens as 600/1200. Each field writes into the pending pair at once, so the
  // sheet is checked after every step and not only when saving.
  sheet()->redPicker()->minutes()->setValue(0);
  sheet()->yellowPicker()->minutes()->setValue(5);
  EXPECT_EQ(sheet()->pending(), (TransitionTimeValue{300, 0}));
  EXPECT_FALSE(sheet()->validated());
  sheet()->yellowPicker()->minutes()->setValue(0);
  EXPECT_EQ(sheet()->pending(), (TransitionTimeValue{0, 0}));
  // Both at zero means the colours are off. That may be saved here because it differs from the
  // opened pair; for a pair already off it would count as unchanged.
  EXPECT_TRUE(sheet()->validated());
  repo->update.reply = accepted;
  throttle.clock->advance(std::chrono::seconds(1));
  // Return inside a number field acts as the save button, so the clock is moved first as for a
  // tap.
  QTest::keyClick(sheet()->yellowPicker()->hours(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet() == nullptr; }, 2000));
  EXPECT_EQ(config->state().transitionTimes.dineIn, TransitionTimeValue{});
  // The open page behind the sheet follows the saved value without being reopened.
  EXPECT_EQ(rows[3]->timeText(), u"00:00:00"_s);
  // Saving one service type leaves the other's times untouched.
  EXPECT_EQ(config->state().transitionTimes.toGo, (TransitionTimeValue{300, 600}));
}

// ---- keyboard, contrast, screenshots ----------------------------------------------------------

TEST_F(KdsSettingScreenTest, TabWalksTheMenuThenThePageAndEscapeLeaves) {
  // The hardware right adds Printers to the menu, so the walk passes the longest menu.
  signIn(std::vector{UserPermissionEnum::kiosk_hardware_setting});
  open();
  select(u"filtering"_s);
  catalogue->set({settingCategory(u"c1"_s, u"Trà"_s)}, {});
  KdsSettingFilteringWidget* page = container()->filtering();
  // Choosing a category through the page's own handler makes the setting differ from the saved
  // one, which enables the button.
  page->onCategoriesChanged({u"c1"_s});  // "Save change" is a stop only while enabled
  QWidget* back = screen->appBar()->findChild<QWidget*>(u"backTap"_s);
  ASSERT_TRUE(back);
  // The walk starts from the back button and ends when the focus comes round to it again.
  back->setFocus(Qt::TabFocusReason);
  QStringList reached;
  // The limit lies above the ten expected stops, so a focus chain that never returns to the back
  // button ends the loop and fails the comparison instead of hanging.
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* f = QApplication::focusWidget();
    if (!f || f == back) break;
    QString name = f->objectName();
    // Menu entries are told apart by their title; the other stops are listed by object name.
    if (auto* row = qobject_cast<SettingsMenuItemWidget*>(f)) name = row->titleLabel()->text();
    reached << name;
  }
  // The filter tabs share one object name and so appear twice. Only the shown list is a stop: the
  // product list, hidden behind the category tab, takes no focus.
  EXPECT_EQ(reached,
            (QStringList{u"Appearance"_s, u"Item Summary"_s, u"Filtering"_s, u"Transition Times"_s,
                         u"Printers"_s, u"kdsShowAllSwitch"_s, u"kdsFilterTab"_s, u"kdsFilterTab"_s,
                         u"kdsFilterCategories"_s, u"kdsSettingSave"_s}));
  // Space on the focused switch turns it; Escape leaves the screen.
  page->showAllSwitch()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page->showAllSwitch(), Qt::Key_Space);
  EXPECT_TRUE(page->pending().showAll);
  // The switch pressed by key has the same effect as a click: the chosen category is dropped when
  // "Show all" goes on.
  EXPECT_TRUE(page->pending().categories.empty());
  // The key is sent to a control deep in the page, so Escape has to work without the focus being
  // on the screen itself.
  QTest::keyClick(page->showAllSwitch(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 2000));
}

TEST_F(KdsSettingScreenTest, TextsReadAndScreenshots) {
  // Each entry gives the text colour first and the face behind it second, taken from the widgets'
  // own constants, so a changed colour is checked here without editing the table.
  const std::pair<const char*, std::pair<QRgb, QRgb>> pairs[] = {
      {"badge", {KdsAppearancePreview::kBadgeText, KdsAppearancePreview::kBadgeFace}},
      {"option line", {KdsAppearancePreview::kOptionText, AppColors::surface}},
      {"note", {KdsAppearancePreview::kNoteText, AppColors::surface}},
      {"chosen tab", {KdsFilterButtonWidget::kSelectedText, KdsFilterButtonWidget::kSelectedFace}},
      {"tab", {KdsFilterButtonWidget::kText, AppColors::surface}},
      {"row name", {KdsFilterRowDelegate::kNameText, AppColors::surface}},
      {"saved entry", {AppColors::text, KdsSettingDropdown::kSavedFace}},
      {"transition row", {AppColors::text, AppColors::fieldFill}},
  };
  for (const auto& [name, p] : pairs) EXPECT_GE(contrastRatio(p.first, p.second), 4.5) << name;

  signIn(std::vector{UserPermissionEnum::kiosk_hardware_setting});
  catalogue->set(
      {settingCategory(u"c1"_s, u"Cà phê"_s), settingCategory(u"c2"_s, u"Trà"_s)},
      {settingProduct(u"p1"_s, u"Cà phê sữa đá"_s), settingProduct(u"p2"_s, u"Trà đào"_s)});
  // The second round opens a new window over the same fixture, so the cubits are shared between
  // the sizes and only the widgets are rebuilt.
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    SCOPED_TRACE(size.width());
    open(size);
    // A choice that differs from the saved size makes the save button part of the picture.
    container()->appearance()->choose(KdsShopAppearanceSettingEnum::large);
    for (const char* id : {"appearance", "summary", "filtering", "transitions", "printers"}) {
      select(QString::fromLatin1(id));
      saveShot(root.get(), sizedShotName(u"kds_setting_"_s + QString::fromLatin1(id), size));
    }
    // The loop above ends on the printers page, and openSheet() needs the rows of this one in
    // view.
    select(u"transitions"_s);
    openSheet(0);
    // Taking the picture while the sheet is still moving would give a different image from run to
    // run.
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(root.get()));
    saveShot(root.get(), sizedShotName(u"kds_setting_transition_sheet"_s, size));
    // The window is closed before the next size is set, so the old pages are not scaled a second
    // time.
    root.reset();
    QCoreApplication::processEvents();
  }
}

// On a phone the pages sit under a tab bar over the same list of pages: a tap or Return on a tab
// shows its page, the pending choice of one page outlives a visit to another, Tab walks the
// tabs before the page; nothing is cut and every text reads at both phone sizes.
class KdsSettingPhoneTest : public KdsSettingScreenTest,
                            public ::testing::WithParamInterface<QSize> {
 protected:
  // The base fixture builds no widgets in its constructor, so this member switches the layout
  // before open() creates the screen. Set later, it would miss the choice between side menu and
  // tabs.
  ScopedCompactLayout compact;
};

TEST_P(KdsSettingPhoneTest, ThePagesAreTabsOnAPhone) {
  signIn(std::vector{UserPermissionEnum::kiosk_hardware_setting});
  catalogue->set({settingCategory(u"c1"_s, u"Cà phê"_s)}, {settingProduct(u"p1"_s, u"Trà đào"_s)});
  open(GetParam());
  TabPrimaryMobileWidget* tabs = container()->tabs();
  ASSERT_TRUE(tabs);
  // The tabs replace the side menu and don't stand beside it.
  EXPECT_FALSE(container()->findChild<QWidget*>(u"kdsSettingMenu"_s)) << "no side menu";
  QStringList titles;
  for (auto* tab : tabs->tabs()) titles << tab->findChild<ThemedLabel*>()->text();
  EXPECT_EQ(titles, (QStringList{u"Appearance"_s, u"Item Summary"_s, u"Filtering"_s,
                                 u"Transition Times"_s, u"Printers"_s}));
  EXPECT_EQ(container()->shownPage(), container()->appearance());
  // This pending size is never saved; it is left here so that the return to the first tab below
  // can show that the page object was kept.
  container()->appearance()->choose(KdsShopAppearanceSettingEnum::large);
  // The tabs are clicked directly, without moving the throttle clock, so they must react to clicks
  // that follow each other closely.
  QTest::mouseClick(tabs->tabs()[3], Qt::LeftButton);
  EXPECT_EQ(container()->shownPage(), container()->transitions());
  EXPECT_EQ(tabs->selectedId(), u"transitions"_s);
  // By keys: Return on the second tab.
  tabs->tabs()[1]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tabs->tabs()[1], Qt::Key_Return);
  EXPECT_EQ(container()->shownPage(), container()->summary());
  // Going back through the tab shows the same page again; a page built anew would start from the
  // saved Medium.
  QTest::mouseClick(tabs->tabs()[0], Qt::LeftButton);
  EXPECT_EQ(container()->appearance()->pending(), KdsShopAppearanceSettingEnum::large)
      << "the pending choice stays";
  // Tab from the first tab walks the others, then into the page.
  tabs->tabs()[0]->setFocus(Qt::TabFocusReason);
  // Starts at 1 because the first tab already has the focus. Each key goes to whichever widget
  // holds the focus at that moment, so a wrong stop also shifts the ones after it.
  for (std::size_t i = 1; i < tabs->tabs().size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabs()[i]) << i;
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // After the last tab the focus must fall inside the stack of pages. Which control takes it is
  // left open, as that depends on the page shown.
  EXPECT_TRUE(container()->pages()->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(cart_view_test::lowContrastTexts(root.get()), QStringList());
  // Every tab is visited for its picture, and the shot is named after the selected id, so a tab
  // that failed to switch would write over the picture before it.
  for (int i = 0; i < static_cast<int>(tabs->tabs().size()); ++i) {
    QTest::mouseClick(tabs->tabs()[static_cast<std::size_t>(i)], Qt::LeftButton);
    edgeShot(root.get(), u"kds_setting_phone_"_s + tabs->selectedId());
  }
}

// Runs the phone test once for each size in the shared list, with the size forming part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Phone, KdsSettingPhoneTest, ::testing::ValuesIn(kPhoneWindowSizes),
                         edgeSizeName);

}  // namespace
}  // namespace zelmora_test
