/*
 * Drives the hardware settings pane with clicks, key presses and pastes, then checks what it shows
 * and what is stored. The fixture keeps one preferences store, builds the setting cubit and the
 * printer bloc over it, and `open` puts a new pane on top of these. Payment methods go through the
 * cubit and decide which tiles are listed. A device name goes from the field through the save
 * button or Return to the preferences, and the tests wait for it there because saving ends later,
 * in the event loop. The pane must go before the holders it was given, and the throttle clock must
 * move between taps.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

#include "app/data/datasources/local/shared_preferences.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/settings/setting_menus.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"
#include "app/presentation/features/settings/widgets/setting_panes.h"
#include "app/presentation/features/settings/widgets/tablet_menu.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/common/session_test_support.h"
#include "tests/app/presentation/features/settings/setting_test_rig.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/png_file.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace zelmora {
namespace {

using setting_test::method;
using setting_test::PaymentOnlyInteractor;

// Where Tab goes from `from`: the next visible widget in the focus chain that Tab reaches.
QWidget* nextTabStop(QWidget* from) {
  // The focus chain is a ring, so the walk ends when it comes back to `from`, and the result is
  // then null.
  for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
    // The policy is a set of bits: StrongFocus contains TabFocus and passes, ClickFocus does not
    // and is skipped.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()) && w->isEnabled())
      return w;
  }
  return nullptr;
}

// Each test gets its own store, holders and clock. No pane exists until the test calls `open`, and
// the helpers that search the pane need one.
class HardwarePaneTest : public testing::Test {
 protected:
  // The store and the interactor are members, so they are ready when this body runs.
  HardwarePaneTest() { makeHolders(); }
  // The pane is destroyed while the cubit and the bloc it uses are still there.
  ~HardwarePaneTest() override { pane.reset(); }

  // Reads `store.data` anew on each call, so it can run again after the store was reopened. The
  // interactor is kept, and with it the payment setting last given.
  void makeHolders() {
    settings = std::make_shared<SettingCubit>(
        SettingCubitDeps{.interactor = interactor, .data = store.data});
    PrinterDeviceBlocDeps deps;
    deps.data = store.data;
    printers = std::make_shared<PrinterDeviceBloc>(std::move(deps));
  }

  // Changes what the interactor answers and then runs the load to its end, so the cubit holds the
  // new methods on return. A pane that is already open gets them through the same cubit.
  void setMethods(std::vector<PaymentMethodModel> methods) {
    interactor->payment = PaymentSetting{.methods = std::move(methods)};
    zelmora_test::runTask(settings->getPaymentSetting());
  }

  // `window`: built at the scale of a window of that size, which the pane fills.
  HardwareContentControlWidget* open(std::optional<int> index = std::nullopt,
                                     std::optional<QSize> window = std::nullopt) {
    // The old pane goes before the scale changes, so it never meets the new one. Pointers into it,
    // such as an earlier `field()`, are dead after this call.
    pane.reset();
    if (window) Scale::instance().setWindowSize(*window);
    pane = std::make_unique<HardwareContentControlWidget>(
        HardwarePaneDeps{.settings = settings, .printers = printers}, index);
    pane->resize(window.value_or(QSize(1280, 800)));
    pane->show();
    // Lets the posted show and layout events run, so that sizes and positions are final for the
    // caller.
    QApplication::processEvents();
    return pane.get();
  }

  // The titles of the tiles on the left, top to bottom.
  std::vector<QString> tiles() {
    // An update of the tiles may still have events waiting, such as the layout that gives new
    // tiles their place.
    QApplication::processEvents();
    std::vector<MenuContentItem*> shown;
    // The search returns hidden children as well, so these are filtered out here.
    for (auto* item : pane->findChildren<MenuContentItem*>())
      if (item->isVisibleTo(pane.get())) shown.push_back(item);
    // findChildren follows the object tree and not the screen, so the tiles are sorted by height.
    // The y is taken in the pane's coordinates, which makes tiles with different parents
    // comparable.
    std::sort(shown.begin(), shown.end(), [this](QWidget* a, QWidget* b) {
      return a->mapTo(pane.get(), QPoint()).y() < b->mapTo(pane.get(), QPoint()).y();
    });
    std::vector<QString> titles;
    for (auto* item : shown) titles.push_back(item->title());
    return titles;
  }

  // Returns void because ASSERT_NE needs that. A missing widget ends this helper only, and the
  // test itself goes on.
  void tap(const QString& name) {
    auto* widget = pane->findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
    // Moves the fake clock past the tap throttle, or the next tap in the same test would be
    // swallowed.
    throttle.clock->advance(400ms);
  }

  // Found whichever page is in front, since the pages are all built with the pane.
  WrappingLineEdit* field() const {
    return pane->findChild<WrappingLineEdit*>(u"deviceNameField"_s);
  }
  ButtonContainer* saveButton() const {
    return pane->findChild<ButtonContainer*>(u"deviceNameSave"_s);
  }
  // Asks whether the button would show if the pane did, so a button on a page behind the current
  // one counts as hidden.
  bool saveShown() const { return saveButton()->isVisibleTo(pane.get()); }
  HardwareConfigDeviceNameView* nameView() const {
    return pane->findChild<HardwareConfigDeviceNameView*>();
  }
  // A paste over the whole text, through the clipboard.
  void paste(const QString& text) {
    // Selecting first makes an accepted paste replace the whole text, while a refused one leaves
    // the old text as it was. The clipboard keeps `text` afterwards.
    QApplication::clipboard()->setText(text);
    field()->selectAll();
    field()->paste();
  }
  // Return in the field, past the buttons' shared tap throttle.
  void pressReturn() {
    QTest::keyClick(field(), Qt::Key_Return);
    throttle.clock->advance(400ms);
  }
  // A hidden error line counts as no message, whatever text its label still holds.
  std::optional<QString> message() const {
    ThemedLabel* line = nameView()->field()->errorLine();
    if (!line->isVisibleTo(pane.get())) return std::nullopt;
    return line->text();
  }

  // Members are destroyed from the bottom up: the pane, the holders, then the store and the two
  // scoped helpers. Keep new members that use others below them.
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  zelmora_test::TempDataManager store;
  std::shared_ptr<PaymentOnlyInteractor> interactor = std::make_shared<PaymentOnlyInteractor>();
  std::shared_ptr<SettingCubit> settings;
  std::shared_ptr<PrinterDeviceBloc> printers;
  std::unique_ptr<HardwareContentControlWidget> pane;
};

// ---- the pane

TEST_F(HardwarePaneTest, TilesFollowTheShopsPaymentMethods) {
  using T = PaymentMethodTypeEnum;
  // The third tile needs a credit method whose provider has an online terminal. Cash alone does
  // not bring it, nor does a card on another provider.
  const std::vector<QString> basic{u"Device name"_s, u"Printers"_s};
  const std::vector<QString> withTerminal{u"Device name"_s, u"Printers"_s,
                                          u"Payment terminal selection"_s};
  const struct {
    const char* label;
    std::vector<PaymentMethodModel> methods;
    std::vector<QString> tiles;
  } cases[] = {
      {"none", {}, basic},
      {"cash only", {method(T::cash)}, basic},
      {"card on a provider without terminal",
       {method(T::cash), method(T::credit, "baokim")},
       basic},
      {"card on an online terminal", {method(T::cash), method(T::credit, "finix")}, withTerminal},
      {"the other online provider", {method(T::credit, "smart_pay")}, withTerminal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The methods are loaded before the pane is built, so this covers the first listing; a change
    // while the pane is open has its own test.
    setMethods(c.methods);
    open();
    EXPECT_EQ(tiles(), c.tiles);
    EXPECT_EQ(pane->findChild<ThemedLabel*>(u"hardwareHeading"_s)->text(), u"Hardware"_s);
  }
}

TEST_F(HardwarePaneTest, AMethodAddedWhileOpenBringsTheTerminalTile) {
  setMethods({method(PaymentMethodTypeEnum::cash)});
  open();
  ASSERT_EQ(tiles().size(), 2u);
  // No new `open` here: the pane must hear of the added method through the cubit.
  setMethods({method(PaymentMethodTypeEnum::cash), method(PaymentMethodTypeEnum::credit, "finix")});
  EXPECT_EQ(tiles(), (std::vector<QString>{u"Device name"_s, u"Printers"_s,
                                           u"Payment terminal selection"_s}));
  // The tiles listed before are gone once their deletion has run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Widgets given to deleteLater stay children until their deletion event runs. Without the forced
  // pass the two earlier tiles could be counted beside the three new ones, giving 5.
  EXPECT_EQ(pane->findChildren<MenuContentItem*>().size(), 3u);
  tap(u"row_terminal_online"_s);
  EXPECT_EQ(pane->shown(), HardwareMenu::terminal_online);
  // Keyboard users reach the new tile right after the ones above it.
  EXPECT_EQ(nextTabStop(pane->findChild<QWidget*>(u"row_printers"_s)),
            pane->findChild<QWidget*>(u"row_terminal_online"_s));
}

// An index from 0 to 2 picks both the entry and the page of that number. No index, or one out of
// range such as 7, shows nothing as chosen and the empty page 3.
TEST_F(HardwarePaneTest, OpensAtTheIndexGivenAndATapOnTheShownTileChangesNothing) {
  const struct {
    std::optional<int> index;
    std::optional<HardwareMenu> shown;
    int page;
  } cases[] = {{0, HardwareMenu::devices, 0},
               {1, HardwareMenu::printers, 1},
               {2, HardwareMenu::terminal_online, 2},  // its tile is not listed here
               {std::nullopt, std::nullopt, 3},
               {7, std::nullopt, 3}};
  for (const auto& c : cases) {
    // The -1 only labels the case without an index in the trace.
    SCOPED_TRACE(c.index.value_or(-1));
    open(c.index);
    EXPECT_EQ(pane->shown(), c.shown);
    EXPECT_EQ(pane->pages()->currentIndex(), c.page);
    EXPECT_EQ(pane->pages()->count(), 4) << "all views live with the pane";
  }
  // No payment methods were loaded, so two tiles are listed even though index 2 opened the
  // terminal page.
  EXPECT_EQ(tiles().size(), 2u);

  open(0);
  // The spy starts after the pane is open, so the first page is not counted. The tap on the shown
  // tile leaves it at 0, and the tap on the printers brings it to 1.
  QSignalSpy switched(pane->pages(), &QStackedWidget::currentChanged);
  tap(u"row_devices"_s);
  EXPECT_EQ(switched.count(), 0);
  tap(u"row_printers"_s);
  EXPECT_EQ(switched.count(), 1);
  EXPECT_NE(qobject_cast<HardwarePrintersControlView*>(pane->shownPage()), nullptr);
  // The name typed but not saved survives a visit to another page.
  tap(u"row_devices"_s);
  // Typed but never saved, so the text can only come back if the page is kept and not built again.
  paste(u"Bar 9"_s);
  tap(u"row_printers"_s);
  tap(u"row_devices"_s);
  EXPECT_EQ(field()->text(), u"Bar 9"_s);
}

TEST_F(HardwarePaneTest, ScreenshotsOfEachEntry) {
  // Brings the terminal tile into each picture, so the list on the left is at its longest.
  setMethods({method(PaymentMethodTypeEnum::credit, "finix")});
  const QString folder = zelmora_test::binPath(u"screenshots");
  // mkpath also succeeds when the folder is already there.
  ASSERT_TRUE(QDir().mkpath(folder));
  const struct {
    std::optional<int> index;
    const char* file;
  } shots[] = {{std::nullopt, "hardware_pane_empty.png"},
               {0, "hardware_pane_device_name.png"},
               {1, "hardware_pane_printers.png"},
               {2, "hardware_pane_terminal.png"}};
  for (const auto& s : shots) {
    open(s.index);
    const QImage image = pane->grab().toImage();
    // grab() returns device pixels, so this holds at a pixel ratio of 1; at 2 the image would be
    // 2560 by 1600.
    EXPECT_EQ(image.size(), QSize(1280, 800));
    EXPECT_TRUE(zelmora_test::writePng(image, folder + u"/"_s + QString::fromLatin1(s.file)))
        << s.file;
  }
}

// Each entry built in the smallest and the largest window, at that window's scale: nothing cut.
TEST_F(HardwarePaneTest, EachEntryAtTheEdgeSizes) {
  setMethods({method(PaymentMethodTypeEnum::credit, "finix")});
  const struct {
    std::optional<int> index;
    const char* stem;
  } shots[] = {{std::nullopt, "hardware_pane_empty"},
               {0, "hardware_pane_device_name"},
               {1, "hardware_pane_printers"},
               {2, "hardware_pane_terminal"}};
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    for (const auto& s : shots) {
      SCOPED_TRACE(s.stem);
      // The size sets both the scale and the pane. Each entry gets a new pane, because it has to
      // be built at the scale it is shown in.
      open(s.index, size);
      zelmora_test::edgeShot(pane.get(), QString::fromLatin1(s.stem));
    }
  }
}

// ---- device name

TEST_F(HardwarePaneTest, FreshInstallOpensWithPrinterAndNothingToSave) {
  // Nothing is stored yet, so "Printer" is the default. It is also the initial name, which is why
  // there is nothing to save.
  open(0);
  EXPECT_EQ(field()->text(), u"Printer"_s);
  EXPECT_EQ(nameView()->initialName(), u"Printer"_s);
  EXPECT_EQ(field()->placeholderText(), u"e.g. Ticket label printer"_s);
  EXPECT_EQ(nameView()->findChild<ThemedLabel*>(u"heading"_s)->text(), u"Device name"_s);
  EXPECT_EQ(nameView()->findChild<ThemedLabel*>(u"deviceNameLabel"_s)->text(), u"Name"_s);
  EXPECT_FALSE(saveShown());
  EXPECT_EQ(message(), std::nullopt);
}

TEST_F(HardwarePaneTest, SaveChangeShowsOnlyForAChangedAcceptableName) {
  const QString tooLong = u"The name can be at most 50 characters long."_s;
  const QString control =
      u"The name cannot contain line breaks, tabs or other control characters."_s;
  // Each of these characters takes two UTF-16 units, so 50 of them give a QString of size 100. The
  // limit counts characters and not units, and this name must pass.
  QString emoji50;
  for (int i = 0; i < 50; ++i) emoji50 += QString::fromUcs4(U"\U0001F37A");
  // The length is taken without the outer blanks: 2 + 50 + 2 makes 54 characters and still passes.
  // The check for a change looks at the text as typed, so one blank after the initial name already
  // shows the button.
  const struct {
    const char* label;
    QString text;
    bool button;
    std::optional<QString> message;
    // Tells two kinds of bad input apart. A tab or a 51st character gets into the field and is
    // reported there, while text with a line break never gets in.
    bool refused = false;  // the paste is not taken: the name stays one line
  } cases[] = {
      {"empty", u""_s, false, std::nullopt},
      {"blanks", u"   "_s, false, std::nullopt},
      {"the initial name", u"Printer"_s, false, std::nullopt},
      {"one blank more", u"Printer "_s, true, std::nullopt},
      {"50 characters", QString(50, u'a'), true, std::nullopt},
      {"50 characters outside the basic plane", emoji50, true, std::nullopt},
      {"50 characters inside blanks", u"  "_s + QString(50, u'a') + u"  "_s, true, std::nullopt},
      {"51 characters", QString(51, u'a'), false, tooLong},
      {"a tab", u"Bar\t2"_s, false, control},
      {"a line break", u"Bar\n2"_s, false, control, true},
      {"a carriage return", u"Bar\r\n2"_s, false, control, true},
      {"a line separator", u"Bar"_s + QChar(0x2028) + u"2"_s, false, control, true},
      {"a line break at the end", u"Bar\n"_s, false, control, true},
  };
  open(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Puts a good name back first, which clears the last case's message and gives a refused paste
    // a known text to leave in place.
    paste(u"Printer"_s);
    paste(c.text);
    if (c.refused) {
      EXPECT_EQ(field()->text(), u"Printer"_s);
    } else {
      EXPECT_EQ(field()->text(), c.text) << "the field holds what was pasted, to be corrected";
    }
    // One block means one paragraph, so no line break got into the document.
    EXPECT_EQ(field()->document()->blockCount(), 1);
    EXPECT_EQ(saveShown(), c.button);
    EXPECT_EQ(message(), c.message);
    // Return is the done action; it stores only what the button would.
    pressReturn();
    QApplication::processEvents();
    if (!c.button) {
      // Return on a name without a button must not reach the preferences, which still hold the
      // name in force.
      EXPECT_EQ(store.data->preferences().getPrinterName(), u"Printer"_s);
    } else {
      // Saving ends in the event loop, so the test polls for up to two seconds. What is stored is
      // the trimmed text.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return store.data->preferences().getPrinterName() == c.text.trimmed(); }, 2000));
      // Back to the name in force for the next case.
      paste(u"Printer"_s);
      pressReturn();
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return store.data->preferences().getPrinterName() == u"Printer"_s; }, 2000));
    }
  }
}

TEST_F(HardwarePaneTest, SavingStoresTheTrimmedNameAndKeepsTheTypedText) {
  open(0);
  field()->setFocus();
  field()->selectAll();
  QTest::keyClicks(field(), u"  Bar 2  "_s);
  EXPECT_TRUE(saveShown());
  tap(u"deviceNameSave"_s);
  // Waits for the bloc's state. The preferences are read right after without another wait, so the
  // name must be stored by the time the state shows it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return printers->state().printerName == u"Bar 2"_s; }, 2000));
  EXPECT_EQ(store.data->preferences().getPrinterName(), u"Bar 2"_s);
  EXPECT_EQ(printers->deviceName(), u"Bar 2"_s);
  EXPECT_EQ(field()->text(), u"  Bar 2  "_s);
  EXPECT_EQ(nameView()->initialName(), u"Bar 2"_s);
  // The field still holds the outer blanks and so differs from the stored "Bar 2", yet the button
  // is gone: the text just saved counts as unchanged until the next edit.
  EXPECT_FALSE(saveShown());
  // Moving the caret is no edit; the next edit is compared with the stored name.
  field()->moveCursor(QTextCursor::Start);
  EXPECT_FALSE(saveShown());
  // A real edit, now compared with the new stored name and no longer with "Printer".
  paste(u"Bar 2"_s);
  EXPECT_FALSE(saveShown());
  paste(u"Bar 3"_s);
  EXPECT_TRUE(saveShown());
  // The clear button empties the field and with it the action.
  tap(u"clearButton"_s);
  EXPECT_EQ(field()->text(), QString());
  EXPECT_FALSE(saveShown());
}

// A long name wraps onto a second line of the field and stays one line of text: Return (with or
// without Shift) saves it and never breaks it; the next edit goes on where it was.
TEST_F(HardwarePaneTest, ALongNameWrapsAndReturnSavesItWithoutALineBreak) {
  open(0);
  // 50 characters, wider than the field.
  const QString longName = u"WIDE MARGIN KITCHEN TICKET PRINTER AT THE BACK BAR"_s;
  // Exactly at the limit, so the name is as long as it can be and can still be saved.
  ASSERT_EQ(longName.size(), 50);
  field()->setFocus();
  field()->selectAll();
  QTest::keyClicks(field(), longName);
  QApplication::processEvents();
  EXPECT_EQ(field()->document()->blockCount(), 1);
  // The layout counts the lines as drawn and the document counts paragraphs. Wrapping gives at
  // least two of the first and leaves one of the second.
  const QTextLayout* layout = field()->document()->firstBlock().layout();
  ASSERT_TRUE(layout);
  EXPECT_GE(layout->lineCount(), 2) << "the field is " << field()->width() << " wide";
  EXPECT_GE(field()->height(), 2 * field()->fontMetrics().lineSpacing()) << "both lines show";
  QDir().mkpath(zelmora_test::binPath(u"screenshots"));
  EXPECT_TRUE(zelmora_test::writePng(
      pane->grab(), zelmora_test::binPath(u"screenshots/hardware_pane_device_name_long.png")));
  ASSERT_TRUE(saveShown());
  // In a Qt text editor Return starts a new block and Shift+Return puts a line separator inside
  // the same one. The block count would miss the separator, so the text is compared as well.
  for (const auto modifiers : {Qt::ShiftModifier, Qt::NoModifier}) {
    QTest::keyClick(field(), Qt::Key_Return, modifiers);
    throttle.clock->advance(400ms);
    EXPECT_EQ(field()->text(), longName);
    EXPECT_EQ(field()->document()->blockCount(), 1);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store.data->preferences().getPrinterName() == longName; }, 2000));
  EXPECT_FALSE(saveShown());
  QTest::keyClick(field(), Qt::Key_Enter);  // the keypad's Enter
  EXPECT_EQ(field()->text(), longName);

  // A refused paste over a name that could be saved: the message, and no action until the next
  // edit.
  field()->selectAll();
  QTest::keyClicks(field(), u"Bar 2"_s);
  ASSERT_TRUE(saveShown());
  // "Bar 2" differs from the stored name and had its button. The refused paste leaves the text
  // alone but takes the button away while the message stands.
  paste(u"Bar\n3"_s);
  EXPECT_EQ(field()->text(), u"Bar 2"_s);
  EXPECT_EQ(message(), u"The name cannot contain line breaks, tabs or other control characters."_s);
  EXPECT_FALSE(saveShown());
  // End drops the selection the paste helper made. Otherwise Backspace could remove the whole name
  // and not just the 2.
  QTest::keyClick(field(), Qt::Key_End);
  QTest::keyClick(field(), Qt::Key_Backspace);
  EXPECT_EQ(field()->text(), u"Bar "_s);
  EXPECT_EQ(message(), std::nullopt);
  EXPECT_TRUE(saveShown());
}

TEST_F(HardwarePaneTest, AStoredNameThatBreaksTheRulesOpensAsItIsAndCanBeCorrected) {
  // Written straight to the preferences, since the field would refuse the line break, and before
  // the pane is built, so that the view opens with it.
  store.data->preferences().setPrinterName(u"Bar\n2"_s);
  open(0);
  EXPECT_EQ(field()->text(), u"Bar\n2"_s);
  EXPECT_FALSE(saveShown());
  EXPECT_EQ(message(), u"The name cannot contain line breaks, tabs or other control characters."_s);
  // The message must stand out from the surface by at least 4.5 to 1, the usual minimum for normal
  // text.
  EXPECT_GE(
      contrastRatio(nameView()->field()->errorLine()->palette().color(QPalette::WindowText).rgb(),
                    AppColors::surface),
      4.5);
  paste(u"Bar 2"_s);
  EXPECT_EQ(message(), std::nullopt);
  ASSERT_TRUE(saveShown());
  // Tab from the field reaches its clear button, then the action.
  field()->setFocus();
  EXPECT_EQ(nextTabStop(field()), nameView()->field()->clearButton());
  EXPECT_EQ(nextTabStop(nameView()->field()->clearButton()), saveButton());
  tap(u"deviceNameSave"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store.data->preferences().getPrinterName() == u"Bar 2"_s; }, 2000));
}

TEST_F(HardwarePaneTest, TheSavedNameSurvivesARestart) {
  open(0);
  paste(u"Kitchen pass"_s);
  tap(u"deviceNameSave"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store.data->preferences().getPrinterName() == u"Kitchen pass"_s; }, 2000));

  // The pane goes first because it uses the holders, then the holders because they use the store's
  // data. Only then is the store reopened, with none of them left on it.
  pane.reset();
  settings.reset();
  printers.reset();
  ASSERT_TRUE(store.reopen());
  // The holders must be built again before `open`, which hands them to the new pane.
  makeHolders();

  open(0);
  // Pane, cubit and bloc are all new, so the name can only have come from the reopened store.
  EXPECT_EQ(field()->text(), u"Kitchen pass"_s);
  EXPECT_FALSE(saveShown());
}

}  // namespace
}  // namespace zelmora
