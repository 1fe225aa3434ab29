// The quick-add panel: its decisions (a code meant for a candidate, refused or already chosen;
// the search over names and SKUs without diacritics), and the panel itself with its scan row,
// tiles, reader bursts, camera sheet, keyboard, contrast and pictures.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/inventory/audit/bloc/audit_quick_add_rules.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/inventory_qr_scanner_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora_test;
using namespace std::chrono_literals;

namespace zelmora {
namespace quick_add_rules_test {

// Runs the quick-add decisions twice, first on a bare index built from a few candidates and then
// through a real panel mounted in a window. In the panel tests a rig plays the parent: the panel
// reports a pick or a removal, the rig records it, changes the chosen set and hands candidates and
// set back through update. Time is manual: one scheduler drives the toasts and fades, and a
// separate clock drives the click throttle. A test therefore has to advance the right one before
// it expects a toast gone, a fade finished or another button click accepted.
IngredientQuantityModel candidate(const QString& id, std::optional<QString> name,
                                  std::optional<QString> sku) {
  return {.ingredient = LostReportIngredientModel{.id = id, .name = name, .sku = sku},
          .ingredientId = id};
}

// Candidates a and b share the SKU ABC-01, so the order of the list decides which one is picked.
// With a already chosen the scan is refused for a and does not fall through to b.
TEST(QuickAddRulesTest, CodesPickTheFirstCandidateOfTheirSkuApartFromCase) {
  const QuickAddIndex index(makeSharedList<IngredientQuantityModel>(
      {candidate(u"a"_s, u"Cà Phê Hạt"_s, u"ABC-01"_s),
       candidate(u"b"_s, u"Sữa tươi"_s, u"ABC-01"_s), candidate(u"c"_s, u"Đường"_s, std::nullopt),
       candidate(u"d"_s, u"Trà"_s, u" T-1"_s)}));
  using O = QuickAddScan::Outcome;
  struct Case {
    const char* code;
    QSet<QString> chosen;
    O outcome;
    QString id;
    QString message;
  };
  // ABC-0 is the start of a real SKU and must still be not found, because only a whole SKU
  // matches. The typed code is trimmed first, so "  ABC-01 \t" picks a, while a code of nothing
  // but blanks is ignored without a message.
  const std::vector<Case> cases = {
      {"abc-01", {}, O::pick, u"a"_s, QString()},
      {"  ABC-01 \t", {}, O::pick, u"a"_s, QString()},
      {"ABC-0", {}, O::notFound, QString(), u"SKU \"ABC-0\" not found"_s},
      {"abc-01", {u"a"_s}, O::alreadyAdded, u"a"_s, u"Ingredient already added to cart"_s},
      {"   ", {}, O::ignored, QString(), QString()},
      {"T-1", {}, O::notFound, QString(), u"SKU \"T-1\" not found"_s},  // the SKU is not trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QuickAddScan scan = index.scan(QString::fromUtf8(c.code), c.chosen);
    EXPECT_EQ(scan.outcome, c.outcome);
    EXPECT_EQ(scan.ingredientId, c.id);
    EXPECT_EQ(scan.message, c.message);
  }
}

// Results are row numbers in candidate order. The query "lk-" finds row 1 from inside MLK-9, so a
// match need not begin the SKU. Candidate c has neither name nor SKU and can only appear when the
// query is empty.
TEST(QuickAddRulesTest, SearchMatchesNamesAndSkusWithoutDiacritics) {
  const QuickAddIndex index(makeSharedList<IngredientQuantityModel>(
      {candidate(u"a"_s, u"Cà Phê Hạt"_s, u"CF-01"_s), candidate(u"b"_s, u"Sữa tươi"_s, u"MLK-9"_s),
       candidate(u"c"_s, std::nullopt, std::nullopt)}));
  struct Case {
    const char* query;
    std::vector<int> shown;
  };
  for (const Case& c : {Case{"ca phe", {0}}, Case{"  CÀ PHÊ ", {0}}, Case{"lk-", {1}},
                        Case{"sua", {1}}, Case{"", {0, 1, 2}}, Case{"zzz", {}}}) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(index.search(QString::fromUtf8(c.query)), c.shown);
  }
  // A default-built index has been given no list, and searching it has to give an empty result.
  EXPECT_TRUE(QuickAddIndex().search(u"x"_s).empty());
}

// A camera that reports what the test holds in front of it.
class HeldCodesSource final : public BarcodeFrameSource {
 public:
  void start() override { active_ = true; }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }
  // Emits whether or not the source was started. The signal itself comes from the base class.
  void show(const QStringList& codes) { emit detected(codes); }

 private:
  bool active_ = false;
};

struct QuickAddRig {
  ScopedThrottleClock throttle;
  ScopedDesignScale scale;
  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  // The rig owns the navigator through a raw pointer and deletes it in the destructor. The other
  // widget pointers below are only borrowed.
  Navigator* root = new Navigator;
  QVBoxLayout* column = nullptr;
  AuditQuickAddWidget* panel = nullptr;
  // Kept so that the callbacks can hand the very same list object back. The panel empties its
  // search when it gets another list object, so a fresh list on each pick would wipe what the user
  // typed.
  SharedList<IngredientQuantityModel> candidates;
  QSet<QString> chosen;
  QStringList picks, removals;
  int listOpened = 0;
  // The sheet side owns the source, so this only watches it. It is null until the factory has run
  // and turns null again once the source is destroyed.
  QPointer<HeldCodesSource> camera;

  explicit QuickAddRig(bool showSearch = true, bool withList = false) {
    // The scheduler is set on ToastHost itself and not on one host, so it is shared state. It goes
    // in before the panel exists, and the destructor takes it out again.
    ToastHost::setScheduler(timers);
    std::vector<IngredientQuantityModel> lines = {candidate(u"a"_s, u"Cà Phê Hạt"_s, u"ABC-01"_s),
                                                  candidate(u"b"_s, u"Sữa tươi"_s, u"ABC-01"_s),
                                                  candidate(u"c"_s, u"Đường"_s, std::nullopt),
                                                  candidate(u"d"_s, u"Trà xanh"_s, u"TX-22"_s)};
    // Stock rises by row, 2.25, 4.5, 6.75 and 9, so that each tile has its own figure.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lines[i].inStockQty = 2.25 * static_cast<double>(i + 1);
      lines[i].measureUnitCode = u"kg"_s;
    }
    candidates = makeSharedList(std::move(lines));
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    // The builder fills column, which the mounting at the end of the constructor needs, so the
    // route is opened first.
    root->open(std::make_unique<Route>(RouteSettings{u"quickAdd"_s}, [this] {
      auto* page = new QWidget;
      column = new QVBoxLayout(page);
      return page;
    }));
    // Both callbacks go through the panel member, which is set only after the panel's constructor
    // has returned. They must not fire while the panel is being built.
    AuditQuickAddOptions options{.ingredientQuantities = candidates,
                                 .onSelectIngredient =
                                     [this](const QString& id) {
                                       picks << id;
                                       chosen.insert(id);
                                       panel->update(candidates, chosen);
                                     },
                                 .onRemoveIngredient =
                                     [this](const QString& id) {
                                       removals << id;
                                       chosen.remove(id);
                                       panel->update(candidates, chosen);
                                     },
                                 .showSearchPanel = showSearch,
                                 .frameSource = [this]() -> std::unique_ptr<BarcodeFrameSource> {
                                   // The raw pointer is noted before the return, because the
                                   // return moves ownership to the caller.
                                   auto source = std::make_unique<HeldCodesSource>();
                                   camera = source.get();
                                   return source;
                                 },
                                 .timers = timers};
    // The callback stays empty unless asked for, since its presence is what makes the panel show a
    // list button.
    if (withList) options.onOpenIngredientList = [this] { ++listOpened; };
    panel = mountOnActiveWindow(column, root, new AuditQuickAddWidget(std::move(options)));
  }
  // The tree is deleted in the destructor body, while the clocks, the scheduler and the chosen set
  // that its callbacks reach are still alive. Members are destroyed only after the body ends.
  ~QuickAddRig() {
    delete root;
    ToastHost::setScheduler(nullptr);
  }
  QLineEdit* scanInput() const { return panel->scanPanel()->field()->input(); }
  // Joins title and message into one string per toast, such as "Notification: SKU "ABC-0" not
  // found", so one comparison covers both.
  QStringList toasts() const {
    QStringList out;
    for (ToastWidget* toast : ToastHost::of(panel)->toasts())
      out << toast->titleLabel()->fullText() + u": "_s + toast->messageLabel()->fullText();
    return out;
  }
  void clearToasts() { timers->advance(std::chrono::seconds(5)); }
  // A reader's burst: each key pressed and released through the window, as hardware types.
  void burst(const QString& code) {
    // Keys go to the window and not to a widget, so focus decides who receives them. Each
    // character passes through toLatin1, which limits the codes to Latin-1.
    QWindow* window = root->windowHandle();
    for (QChar c : code) QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  QStringList shownNames() const {
    QStringList out;
    for (int r = 0; r < panel->tileModel()->rowCount(); ++r)
      out << panel->tileModel()->index(r).data().toString();
    return out;
  }
};

// The cases share one rig and build on each other. The first picks a, which makes the second a
// refusal, and the expected picks are the whole history so far, not what one case added.
TEST(AuditQuickAddWidgetTest, TypedCodesPickOnceAndRefusalsToastTitledNotification) {
  QuickAddRig rig;
  ASSERT_EQ(QApplication::focusWidget(), rig.scanInput()) << "the scan field starts focused";
  struct Case {
    const char* typed;
    QStringList picks;
    QStringList toasts;
  };
  const std::vector<Case> cases = {
      {"abc-01", {u"a"_s}, {}},
      {"  ABC-01 ", {u"a"_s}, {u"Notification: Ingredient already added to cart"_s}},
      {"ABC-0", {u"a"_s}, {u"Notification: SKU \"ABC-0\" not found"_s}},
      {"   ", {u"a"_s}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Toasts of the case before are run out first, otherwise the third case would still see the
    // "already added" one.
    rig.clearToasts();
    rig.scanInput()->setFocus();
    QTest::keyClicks(rig.scanInput(), QString::fromUtf8(c.typed));
    QTest::keyClick(rig.scanInput(), Qt::Key_Return);
    EXPECT_EQ(rig.picks, c.picks);
    EXPECT_EQ(rig.toasts(), c.toasts);
    // Both sides are compared as booleans: a code with content must leave the field empty, and the
    // three blanks must still be there.
    EXPECT_EQ(rig.scanInput()->text().isEmpty(), QString::fromUtf8(c.typed).trimmed().size() > 0)
        << "emptied for the next scan, a blank one left alone";
    // Removes the blanks a refused entry leaves, so that they cannot run into the next case's
    // text.
    rig.scanInput()->clear();
  }
  EXPECT_TRUE(rig.removals.isEmpty()) << "a scan never removes";
  // The chosen tile shows chosen; tapping it removes, tapping another picks.
  QAbstractItemModelTester tester(rig.panel->tileModel(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  QListView* tiles = rig.panel->tiles();
  rig.throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                    tiles->visualRect(rig.panel->tileModel()->index(0)).center());
  EXPECT_EQ(rig.removals, QStringList{u"a"_s});
  // Row 3 is candidate d, which was not chosen, so the same gesture that removed a now picks.
  QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                    tiles->visualRect(rig.panel->tileModel()->index(3)).center());
  EXPECT_EQ(rig.picks.last(), u"d"_s);
  EXPECT_TRUE(rig.panel->tileModel()->index(3).data(IdRole).isValid());
}

TEST(AuditQuickAddWidgetTest, SearchFiltersTheTilesAndANewCandidateListStartsAgain) {
  QuickAddRig rig;
  CustomTextFormField* search = rig.panel->searchField();
  struct Case {
    const char* typed;
    QStringList names;
  };
  // The cases type over one another in the same field. "x-2" is found inside TX-22, and the empty
  // query comes after "zzz" to show that all four rows return from an empty result.
  for (const Case& c :
       {Case{"ca phe", {u"Cà Phê Hạt"_s}}, Case{"x-2", {u"Trà xanh"_s}}, Case{"zzz", {}},
        Case{"", {u"Cà Phê Hạt"_s, u"Sữa tươi"_s, u"Đường"_s, u"Trà xanh"_s}}}) {
    SCOPED_TRACE(c.typed);
    search->input()->setFocus();
    // Select all and Backspace empty the field through real key events, so the panel hears the
    // edit as it would from a user.
    search->input()->selectAll();
    QTest::keyClick(search->input(), Qt::Key_Backspace);
    QTest::keyClicks(search->input(), QString::fromUtf8(c.typed));
    EXPECT_EQ(rig.shownNames(), c.names);
    // The line counts the rows shown, 1 for "ca phe" and 0 for "zzz", not the four candidates.
    EXPECT_EQ(rig.panel->countLine()->text(), u"%1 ingredients"_s.arg(c.names.size()));
    EXPECT_EQ(rig.panel->emptyLine()->isVisible(), c.names.isEmpty());
  }
  // The clear control empties the field and shows all of them.
  QTest::keyClicks(search->input(), u"sua"_s);
  ASSERT_EQ(rig.shownNames().size(), 1);
  ASSERT_TRUE(search->clearButton()->isVisible());
  rig.throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(search->clearButton(), Qt::LeftButton);
  EXPECT_EQ(rig.shownNames().size(), 4);
  // Another candidate list (another warehouse): the search is emptied, all new ones shown.
  QTest::keyClicks(search->input(), u"tra"_s);
  // None of the new names or SKUs contains "tra", so a filter left over from the old list would
  // show no rows instead of two.
  rig.candidates = makeSharedList<IngredientQuantityModel>(
      {candidate(u"e"_s, u"Bột mì"_s, u"BM-1"_s), candidate(u"f"_s, u"Trứng"_s, u"TG-1"_s)});
  rig.panel->update(rig.candidates, rig.chosen);
  EXPECT_TRUE(search->input()->text().isEmpty());
  EXPECT_EQ(rig.shownNames(), (QStringList{u"Bột mì"_s, u"Trứng"_s}));
  EXPECT_EQ(rig.panel->candidateBadge()->text(), u"2"_s);
  // The same list object again keeps what is typed.
  QTest::keyClicks(search->input(), u"bot"_s);
  // Only the chosen set differs here. The list object is the one passed before, which is why the
  // typed text and its filter stay.
  rig.panel->update(rig.candidates, {u"e"_s});
  EXPECT_EQ(search->input()->text(), u"bot"_s);
  EXPECT_EQ(rig.shownNames(), QStringList{u"Bột mì"_s});
}

TEST(AuditQuickAddWidgetTest, OneScanPathTakesEachBurstAndTheCameraSheetPicksToo) {
  QuickAddRig rig;
  // A reader typing into the focused scan field: the field's submit takes it, once.
  rig.scanInput()->setFocus();
  rig.burst(u"abc-01"_s);
  // Had both the field and the burst listener taken the code, the second would have found a
  // already chosen and raised a toast. One pick and no toast together prove a single path.
  EXPECT_EQ(rig.picks, QStringList{u"a"_s});
  EXPECT_TRUE(rig.toasts().isEmpty()) << "not taken a second time by the listener";
  // With no text input focused the listener takes it.
  QApplication::focusWidget()->clearFocus();
  rig.burst(u"tx-22"_s);
  // The listener may report after the keys are through, so the test polls for the second pick for
  // up to 2 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.picks.size() == 2; }, 2000));
  EXPECT_EQ(rig.picks.last(), u"d"_s);
  EXPECT_TRUE(rig.toasts().isEmpty());
  // The camera sheet: a held code is one pick; Escape closes it and the scan field has the
  // focus again.
  rig.chosen.clear();
  // The selection is emptied and handed to the panel, because ABC-01 was picked above and would
  // otherwise be refused when the camera shows it.
  rig.panel->update(rig.candidates, rig.chosen);
  rig.throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(rig.panel->scanPanel()->cameraButton(), Qt::LeftButton);
  // The sheet is ready for codes once the factory has made the source, which is what sets this
  // pointer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.camera.isNull(); }, 2000));
  QPointer<InventoryQrScannerSheet> sheet = rig.root->findChild<InventoryQrScannerSheet*>();
  ASSERT_TRUE(sheet);
  // The empty string stands first on purpose: it has to be passed over, leaving one pick and a
  // processed count of 1.
  rig.camera->show({u""_s, u"ABC-01"_s});
  EXPECT_EQ(rig.picks.last(), u"a"_s);
  EXPECT_EQ(rig.picks.size(), 3);
  EXPECT_EQ(sheet->processedCount(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // The pointer turns null only when the sheet is really destroyed, so this waits for the closing
  // to end before the focus is checked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 3000));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == rig.scanInput(); }, 2000));
}

TEST(AuditQuickAddWidgetTest, WithoutTheSearchOnlyTheScanRowAndTheListButtonWhenGiven) {
  {
    // This rig lives in its own block so that it is gone before the next one is built. Its
    // destructor clears the shared toast scheduler, which would pull it away from a second rig
    // alive at the same time.
    QuickAddRig rig(false, false);
    EXPECT_EQ(rig.panel->header(), nullptr);
    EXPECT_EQ(rig.panel->searchPanel(), nullptr);
    EXPECT_TRUE(rig.panel->scanPanel()->isVisible());
    EXPECT_EQ(rig.panel->scanPanel()->listButton(), nullptr);
  }
  QuickAddRig rig(false, true);
  ScanPanel* scan = rig.panel->scanPanel();
  ASSERT_NE(scan->listButton(), nullptr);
  EXPECT_FALSE(scan->badge()->isVisible());
  struct Case {
    std::optional<int> count;
    bool shown;
    const char* text;
  };
  // The badge shows counts up to 99 as they are and caps above that, so 120 reads "99+". Zero and
  // no count both hide it, and the text is then not checked.
  for (const Case& c : {Case{120, true, "99+"}, Case{99, true, "99"}, Case{0, false, ""},
                        Case{std::nullopt, false, ""}}) {
    scan->setListBadge(c.count);
    EXPECT_EQ(scan->badge()->isVisible(), c.shown);
    if (c.shown) EXPECT_EQ(scan->badge()->text(), QString::fromLatin1(c.text));
  }
  rig.throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(scan->listButton(), Qt::LeftButton);
  EXPECT_EQ(rig.listOpened, 1);
}

TEST(AuditQuickAddWidgetTest, TheToggleColourSearchFadeAndTileFacesRunOnThePanelsTimer) {
  QuickAddRig rig;
  AuditQuickAddWidget* panel = rig.panel;
  QWidget* search = panel->searchPanel();
  // Lets the layout settle, since the full height read next is the yardstick for the fold and for
  // the reopening.
  QCoreApplication::processEvents();
  const int full = search->height();
  const QColor orange = color(AppColors::primary);
  const QColor grey = QColor::fromRgba(0xFFE9EAEC);
  // Looks the effect up afresh on each call, because the panel adds it for a fade and drops it
  // afterwards. No value means no effect, which is not the same as an opacity of 1.
  const auto opacity = [&]() -> std::optional<double> {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(search->graphicsEffect());
    return effect ? std::optional(effect->opacity()) : std::nullopt;
  };
  EXPECT_EQ(panel->searchToggleColour(), orange);
  EXPECT_EQ(opacity(), std::nullopt);

  // Folding: the toggle turns grey over 180 ms, the search fades to an empty box over 220 ms.
  panel->setSearchExpanded(false);
  rig.timers->advance(96ms);
  QCoreApplication::processEvents();
  // The share of orange left after 96 of 180 ms is 1 - 0.533 = 0.467. Channels are whole numbers,
  // hence the tolerance of 1.
  const double toggleAt = 1 - 96.0 / 180;
  EXPECT_NEAR(panel->searchToggleColour().red(),
              grey.red() + (orange.red() - grey.red()) * toggleAt, 1);
  EXPECT_NEAR(panel->searchToggleColour().blue(),
              grey.blue() + (orange.blue() - grey.blue()) * toggleAt, 1);
  EXPECT_TRUE(search->isVisible());
  // After 96 of 220 ms the opacity is about 0.564. The fallback of -1 makes a missing effect fail
  // the check.
  EXPECT_NEAR(opacity().value_or(-1), 1 - 96.0 / 220, 1e-6);
  EXPECT_LT(search->height(), full);
  // 96 + 84 reaches the 180 ms of the toggle, and the 40 ms after that reach the 220 ms of the
  // search, so each end is checked at its own moment.
  rig.timers->advance(84ms);
  EXPECT_EQ(panel->searchToggleColour(), grey);
  EXPECT_TRUE(search->isVisible()) << "the fade takes 220 ms";
  rig.timers->advance(40ms);
  EXPECT_FALSE(search->isVisible());
  EXPECT_EQ(opacity(), std::nullopt);
  // Opening and folding again half way runs back from where it stands.
  panel->setSearchExpanded(true);
  EXPECT_TRUE(search->isVisible());
  rig.timers->advance(64ms);
  panel->setSearchExpanded(false);
  // Only 64 ms of opening had run, so folding back takes 64 ms and not 220. The search is still
  // there at 63 ms and gone one millisecond later.
  rig.timers->advance(63ms);
  EXPECT_TRUE(search->isVisible());
  rig.timers->advance(1ms);
  EXPECT_FALSE(search->isVisible());
  panel->setSearchExpanded(true);
  rig.timers->advance(AuditQuickAddWidget::kSearchFade);
  QCoreApplication::processEvents();
  // The height limit used while folding has to be lifted again, or the search could not grow with
  // its content later.
  EXPECT_EQ(search->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(search->height(), full);
  EXPECT_EQ(panel->searchToggleColour(), orange);

  // A tile's face turns chosen over 150 ms; the others stay as they are.
  panel->toggleTile(0);
  ASSERT_EQ(rig.picks, QStringList{u"a"_s});
  EXPECT_DOUBLE_EQ(panel->tileMixAt(0), 0);
  rig.timers->advance(96ms);
  // 96 of 150 ms gives a mix of 0.64, and the 54 ms that follow complete it.
  EXPECT_NEAR(panel->tileMixAt(0), 96.0 / 150, 1e-6);
  EXPECT_DOUBLE_EQ(panel->tileMixAt(1), 0);
  rig.timers->advance(54ms);
  EXPECT_DOUBLE_EQ(panel->tileMixAt(0), 1);
  // Removed, then picked again half way: it turns back from the face it shows.
  panel->toggleTile(0);
  rig.timers->advance(48ms);
  const double between = panel->tileMixAt(0);
  EXPECT_NEAR(between, 1 - 48.0 / 150, 1e-6);
  panel->toggleTile(0);
  // The mix stands at 1 - 48 / 150 = 0.68 when the tile is picked again, and it must not jump at
  // that moment.
  EXPECT_NEAR(panel->tileMixAt(0), between, 1e-6);
  rig.timers->advance(AuditQuickAddWidget::kTileFade);
  EXPECT_DOUBLE_EQ(panel->tileMixAt(0), 1);
  EXPECT_EQ(rig.removals, QStringList{u"a"_s});
}

// Focus is followed from widget to widget, each Tab going to whatever holds it, so a new control
// in the row changes the expected order here.
TEST(AuditQuickAddWidgetTest, KeyboardContrastAndPictures) {
  QuickAddRig rig;
  // Tab: the scan field, the QR button, the search, the tiles; Return on a tile toggles it.
  rig.scanInput()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), rig.panel->scanPanel()->cameraButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), rig.panel->searchField()->input());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rig.panel->tiles());
  // Return acts on the current row, so row 1, candidate b, is made current first. The second
  // Return finds b chosen and removes it.
  rig.panel->tiles()->setCurrentIndex(rig.panel->tileModel()->index(1));
  QTest::keyClick(rig.panel->tiles(), Qt::Key_Return);
  EXPECT_EQ(rig.picks, QStringList{u"b"_s});
  QTest::keyClick(rig.panel->tiles(), Qt::Key_Return);
  EXPECT_EQ(rig.removals, QStringList{u"b"_s});
  // The header's toggles fold and open the search.
  rig.throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(rig.panel->searchToggle(), Qt::LeftButton);
  // The flag changes with the click, while the search stays visible until its fade has run, so
  // time is advanced before visibility is checked.
  EXPECT_FALSE(rig.panel->searchExpanded());
  rig.timers->advance(AuditQuickAddWidget::kSearchFade);
  EXPECT_FALSE(rig.panel->searchPanel()->isVisible());
  rig.throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(rig.panel->arrowToggle(), Qt::LeftButton);
  EXPECT_TRUE(rig.panel->searchPanel()->isVisible());

  // A ratio of 4.5 is the WCAG AA minimum for text of normal size.
  for (QRgb face : {AppColors::surface, AppColors::primaryLight})
    EXPECT_GE(contrastRatio(AppColors::primary, face), 4.5);
  EXPECT_GE(contrastRatio(0xFF1F6E3A, AppColors::surface), 4.5);
  EXPECT_GE(contrastRatio(0xFF1F6E3A, AppColors::primaryLight), 4.5);
  EXPECT_GE(contrastRatio(AppColors::secondaryText, AppColors::primaryLight), 4.5);
  EXPECT_GE(contrastRatio(AppColors::surface, ScanPanel::kScanBlue), 4.5);
  EXPECT_GE(contrastRatio(AppColors::surface, ScanPanel::kBadgeRed), 4.5);
  EXPECT_GE(contrastRatio(AppColors::text, ScanPanel::kScanFace), 4.5);

  // The set is changed directly, not by a tap, and the fade is then run out so that the pictures
  // show the finished chosen face.
  rig.chosen = {u"a"_s};
  rig.panel->update(rig.candidates, rig.chosen);
  rig.timers->advance(AuditQuickAddWidget::kTileFade);
  QDir().mkpath(binPath(u"screenshots"_s));
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    rig.root->resize(size);
    // Integer arithmetic gives widths of 568 and 426 pixels for the two windows.
    rig.panel->setFixedWidth(size.width() * 4 / 9);
    QCoreApplication::processEvents();
    // The pictures are written to be looked at; nothing compares them.
    zelmora_test::writePng(
        rig.panel->grab(),
        binPath(u"screenshots/audit_quick_add_%1x%2.png"_s.arg(size.width()).arg(size.height())));
  }
}

}  // namespace quick_add_rules_test
}  // namespace zelmora
