// The Printers page of the Hardware pane and the station editor in its sheet, over a real print
// state holder and store; test prints against printer sockets on 127.0.0.1.

#include <gtest/gtest.h>

#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/settings/printer_station_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/escpos_printout.h"
#include "tests/support/fake_printer.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using station_test::lowContrastLabels;
using station_test::stationOf;
using station_test::StationRig;

// Drives printer stations from hand-built values up to a mounted window. The first tests check
// station rows, the model card and the save rules directly; the fixture tests click and type
// through a StationRig. An editor test usually fills the store, mounts the list, opens a row or a
// new station, changes the cubit's working copy, then presses complete and waits for the sheet to
// close before reading the store. Working copy and stored stations are separate state, so edits
// count as saved only after that close. List rows refresh on their own, which is why several
// checks poll for them.
QStringList rowLines(const POSPrinterDevice& station) {
  PrinterDeviceEnableWidget row(station, [] {});
  return row.shownLines();
}

TEST(PrinterStationRowTest, EachKindOfStationShowsItsLines) {
  POSPrinterDevice receipt = stationOf("a", "Bar", "127.0.0.5");
  // The bill types go in as shift report, then customer receipt, and the row must join their
  // labels in that same order: "Shift report, Customer receipt".
  POSPrinterDevice billed =
      stationOf("b", "Front", "127.0.0.6", {BillType::shift_receipt, BillType::customer_receipt});
  POSPrinterDevice label = stationOf("c", "Labels", "127.0.0.7", {BillType::customer_receipt});
  // Label mode wins over bill types: this station still carries customer_receipt, yet its third
  // line reads "Label" and no receipt name appears.
  label.mode = DevicePrinterMode::label;
  // With no ip the address line stays and ends after its prefix, "TCP:". A relayed station also
  // gains a line naming the remote printer, placed before the bill types.
  POSPrinterDevice relay =
      stationOf("d", "Relay", nullptr, {BillType::food_service_counter_receipt});
  relay.type = ConnectionType::pos_proxy;
  relay.remotePrinterName = u"Kitchen"_s;
  // The markup in the name would turn bold if the label detected rich text, so it has to come back
  // letter for letter. The vendor id is set, yet the second line is expected to be empty.
  POSPrinterDevice bluetooth = stationOf("e", "<b>BT</b>", nullptr);
  bluetooth.type = ConnectionType::blt;
  bluetooth.vendorId = u"00:11"_s;
  // A USB station is identified by its port name, so the line reads "USB:kitchen-q" where a
  // network station shows ip and port.
  POSPrinterDevice usb = stationOf("f", "Queue", nullptr);
  usb.type = ConnectionType::usb;
  usb.portName = u"kitchen-q"_s;
  const struct {
    const char* what;
    POSPrinterDevice station;
    QStringList lines;
  } cases[] = {
      {"receipt without bill types", receipt, {u"Bar"_s, u"TCP:127.0.0.5:9100"_s}},
      {"receipt with bill types",
       billed,
       {u"Front"_s, u"TCP:127.0.0.6:9100"_s, u"Shift report, Customer receipt"_s}},
      {"label", label, {u"Labels"_s, u"TCP:127.0.0.7:9100"_s, u"Label"_s}},
      {"relay without an ip",
       relay,
       {u"Relay"_s, u"TCP:"_s, u"POS station  · Kitchen"_s, u"Kitchen ticket"_s}},
      {"bluetooth, name as plain text", bluetooth, {u"<b>BT</b>"_s, u""_s}},
      {"spooler", usb, {u"Queue"_s, u"USB:kitchen-q"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rowLines(c.station), c.lines);
  }
  // The tag is a child widget and not part of shownLines, so it is looked up separately. It must
  // exist on the relayed row and be absent from the Bluetooth one.
  PrinterDeviceEnableWidget relayRow(relay, [] {});
  auto* tag = relayRow.findChild<ProxyPrinterTag*>();
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->findChild<QLabel*>()->text(), u"Via POS"_s);
  PrinterDeviceEnableWidget plain(bluetooth, [] {});
  EXPECT_EQ(plain.findChild<ProxyPrinterTag*>(), nullptr);
  EXPECT_EQ(plain.findChild<QLabel*>(u"stationRowName"_s)->textFormat(), Qt::PlainText);
}

// Two conditions must hold together: the series is missing or not recognised, and the connection
// is not pos_proxy. The last case has no series either and is still refused, which isolates the
// connection type as the reason.
TEST(PrinterModelItemTest, EditOnlyForAStationOfItsOwnPrinterWithAnUnknownSeries) {
  const struct {
    const char* what;
    std::optional<QString> series;
    ConnectionType type;
    bool editable;
  } cases[] = {
      {"no series", std::nullopt, ConnectionType::tcp, true},
      {"unknown name", u"NOT_A_SERIES"_s, ConnectionType::tcp, true},
      {"UNKNOWN", u"UNKNOWN"_s, ConnectionType::usb, true},
      {"known series", u"TM_T88"_s, ConnectionType::tcp, false},
      {"relayed", std::nullopt, ConnectionType::pos_proxy, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int taps = 0;
    // A new card and counter per case keep one case's taps out of the next. The card is shown
    // because isVisible is false for children of a hidden parent.
    PrinterModelItem card([&] { ++taps; });
    card.resize(700, 120);
    POSPrinterDevice s = stationOf("a", "Bar", "127.0.0.5");
    s.modelSeries = c.series;
    s.type = c.type;
    card.setStation(s);
    card.show();
    EXPECT_EQ(card.findChild<QLabel*>(u"printerModelEdit"_s)->isVisible(), c.editable);
    // The click lands in the middle of the card and not on the edit label, so the whole card has
    // to act as the tap target when editing is offered, and to stay inert otherwise.
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.rect().center());
    EXPECT_EQ(taps, c.editable ? 1 : 0);
  }
  PrinterModelItem card([] {});
  POSPrinterDevice impact = stationOf("a", "Bar", "127.0.0.5");
  impact.deviceType = POSDeviceType::dot_matrix;
  // An impact printer does not simply print its paper size: mm58 becomes "Multiple (58mm
  // default)", and the paper type follows the device type.
  impact.paperSize = DevicePaperSize::mm58;
  card.setStation(impact);
  // Elided labels are tried first because their fullText is the uncut string; what is painted may
  // be shortened to fit the card. Other names fall back to a plain QLabel.
  const auto text = [&](const char* name) {
    if (auto* elided = card.findChild<ElidedLabel*>(QString::fromLatin1(name)))
      return elided->fullText();
    return card.findChild<QLabel*>(QString::fromLatin1(name))->text();
  };
  EXPECT_EQ(text("printerModelName"), u"Printer"_s);
  EXPECT_EQ(text("printerConnection"), u"TCP:127.0.0.5:9100"_s);
  EXPECT_EQ(text("printerDeviceType"), u"Network kitchen printer"_s);
  EXPECT_EQ(text("printerPaperType"), u"Impact paper"_s);
  EXPECT_EQ(text("printerPaperSize"), u"Multiple (58mm default)"_s);
  // Setting a second station on the same card must replace the earlier texts: the model name takes
  // over from the placeholder "Printer", and both device and paper type switch to thermal wording.
  impact.modelName = u"TM-U220"_s;
  impact.deviceType = POSDeviceType::thermal;
  card.setStation(impact);
  EXPECT_EQ(text("printerModelName"), u"TM-U220"_s);
  EXPECT_EQ(text("printerDeviceType"), u"Network customer printer"_s);
  EXPECT_EQ(text("printerPaperType"), u"Thermal paper"_s);
}

// The filter drops entries without reordering. Of the four types, a thermal station keeps all,
// while an impact one keeps the second and fourth. Label mode gives an empty list for either
// device type, so the mode outranks the device.
TEST(PrinterStationSaveTest, BillTypesStoredByModeAndDeviceType) {
  using enum BillType;
  const std::vector<BillType> all{shift_receipt, after_serving_the_dish_receipt, customer_receipt,
                                  food_service_counter_receipt};
  POSPrinterDevice s = stationOf("a", "Bar", "127.0.0.5", all);
  EXPECT_EQ(billTypesToStore(s), all);
  s.deviceType = POSDeviceType::dot_matrix;
  EXPECT_EQ(billTypesToStore(s),
            (std::vector{after_serving_the_dish_receipt, food_service_counter_receipt}));
  s.mode = DevicePrinterMode::label;
  EXPECT_TRUE(billTypesToStore(s).empty());
  s.deviceType = POSDeviceType::thermal;
  EXPECT_TRUE(billTypesToStore(s).empty());
  // The missing equipment setting has a message of its own. A failed write and an arbitrary error
  // text share the general one, so raw error strings do not reach the user.
  EXPECT_EQ(stationSaveFailureMessage(u"no_equipment_setting"_s), u"No equipment settings!"_s);
  EXPECT_EQ(stationSaveFailureMessage(u"persist_failed"_s),
            u"Something went wrong, please try again!"_s);
  EXPECT_EQ(stationSaveFailureMessage(u"socket closed"_s),
            u"Something went wrong, please try again!"_s);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own rig and
// nothing stored by one is seen by another.
class PrinterStationEditorTest : public testing::Test {
 protected:
  StationRig rig;

  // Mounts the list itself, so a test using it should not mount first. Its counterpart openRow
  // expects the list to be mounted already, with a row at the given index.
  CreatePrinterStation* openNew() {
    rig.mountList();
    rig.click(rig.named(u"createPrinterStation"_s));
    return rig.waitForEditor();
  }
  CreatePrinterStation* openRow(int index) {
    rig.click(rig.named(u"stationRow_"_s + QString::number(index)));
    return rig.waitForEditor();
  }
  QLineEdit* nameField() { return rig.named<QLineEdit>(u"stationName"_s); }
  ButtonContainer* complete() { return rig.named<ButtonContainer>(u"stationComplete"_s); }
  // Reads the disabled flag from the button's options, which is where the editor's verdict on name
  // and printer shows up.
  bool completeEnabled() { return !complete()->options().disabled; }
  // Picks a printer for the working copy, as the discovery page will.
  void pickPrinter(const QString& ip, quint16 port = 9100) {
    // Works on a copy of the whole station and hands it back in full, so a name already typed and
    // bill types already chosen survive the change of printer.
    POSPrinterDevice s = rig.container()->cubit()->device();
    s.ip = ip;
    s.port = port;
    rig.container()->cubit()->updateDeviceInfo(s);
    rig.settle();
  }
  // Goes through the tile's menu as a user would. The function returns void because ASSERT macros
  // need that; a failed one leaves only this helper, not the calling test.
  void setStatus(BillType type, bool on) {
    ItemBillTypeSessionWidget* tile = rig.editor()->billTile(type);
    ASSERT_NE(tile, nullptr);
    BillTypeStatusWidget* status = tile->statusWidget();
    rig.click(status->button());
    QMenu* menu = status->menu();
    ASSERT_NE(menu, nullptr);
    QAction* entry = menu->findChild<QAction*>(on ? u"billTypeOn"_s : u"billTypeOff"_s);
    ASSERT_NE(entry, nullptr);
    // The entry has to be checked exactly when the tile already has the requested state. Asking
    // for "on" twice finds the entry unchecked the first time and checked the second.
    EXPECT_TRUE(entry->isChecked() == (status->status() == on));
    // Triggering an action from code does not dismiss the popup, so the menu is closed by hand.
    // Settling afterwards lets the working copy and the tiles catch up before the caller looks at
    // them.
    entry->trigger();
    menu->close();
    rig.settle();
  }
  std::vector<BillType> workingBills() { return rig.container()->cubit()->device().billTypes; }
};

// The list is mounted while the store is empty and filled afterwards, so the rows can only appear
// if the view reacts to the holder without being mounted again.
TEST_F(PrinterStationEditorTest, TheListFollowsTheHolderAndATapOpensTheStation) {
  rig.mountList();
  EXPECT_FALSE(rig.shown(u"printerEnabled"_s));
  EXPECT_TRUE(rig.view->rows().empty());
  EXPECT_EQ(rig.named<QLabel>(u"createPrintersDesc"_s)->text(),
            u"Set up a printer to print receipts, order tickets or labels."_s);

  rig.store_({stationOf("s1", "Bar", "127.0.0.5", {BillType::customer_receipt}),
              stationOf("s2", "Kitchen", "127.0.0.6", {BillType::food_service_counter_receipt})});
  ASSERT_EQ(rig.view->rows().size(), 2u);
  EXPECT_TRUE(rig.shown(u"printerEnabled"_s));
  EXPECT_EQ(rig.view->rows()[0]->shownLines().front(), u"Bar"_s);
  EXPECT_EQ(rig.view->rows()[1]->shownLines().front(), u"Kitchen"_s);

  CreatePrinterStation* editor = openRow(1);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->editing());
  EXPECT_EQ(nameField()->text(), u"Kitchen"_s);
  EXPECT_TRUE(rig.shown(u"stationDelete"_s));
  EXPECT_EQ(rig.named<ElidedLabel>(u"appBarTitle"_s)->fullText(), u"Edit printer station"_s);
  // Delete asks nothing and closes at once; the list shows what is stored.
  rig.click(rig.named(u"stationDelete"_s));
  ASSERT_TRUE(rig.waitEditorClosed());
  // The sheet can be gone before the list has dropped its row, so the row count is polled for up
  // to three seconds and not read once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view->rows().size() == 1; }, 3000));
  EXPECT_EQ(rig.stored().size(), 1u);
  EXPECT_EQ(rig.stored()[0].id, u"s1"_s);
}

TEST_F(PrinterStationEditorTest, ANewStationNeedsANameAndAPrinterBeforeItCanBeSaved) {
  CreatePrinterStation* editor = openNew();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->editing());
  EXPECT_EQ(rig.named<ElidedLabel>(u"appBarTitle"_s)->fullText(), u"Create printer station"_s);
  EXPECT_FALSE(rig.shown(u"stationDelete"_s));
  EXPECT_FALSE(rig.shown(u"printTest"_s));
  EXPECT_FALSE(rig.shown(u"changePrinter"_s));
  EXPECT_TRUE(rig.shown(u"selectPrinter"_s));
  EXPECT_FALSE(rig.shown(u"printerModel"_s));
  EXPECT_FALSE(completeEnabled());
  // Opening the editor must report exactly one analytics scope; comparing the whole vector also
  // catches a duplicate.
  EXPECT_EQ(rig.analytics->scopes, std::vector{u"printer_station"_s});

  // The surrounding spaces are typed on purpose: the working copy must hold the trimmed "Bar", not
  // the raw field text.
  QTest::keyClicks(nameField(), u"  Bar  "_s);
  rig.settle();
  EXPECT_EQ(rig.container()->cubit()->device().name, u"Bar"_s);
  EXPECT_FALSE(completeEnabled()) << "no printer yet";
  // "Select printer" leads to the discovery page, which comes with its own issue.
  rig.click(rig.named(u"selectPrinter"_s));
  EXPECT_EQ(rig.container()->navigator()->top()->settings().name, u"/discovers"_s);
  // The editor has its own navigator, so popping returns to the station page inside the sheet. The
  // window must settle before the next step, or it would meet a page still in transition.
  rig.container()->navigator()->pop();
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));

  pickPrinter(u"127.0.0.5"_s);
  EXPECT_TRUE(rig.shown(u"printTest"_s));
  EXPECT_TRUE(rig.shown(u"changePrinter"_s));
  EXPECT_FALSE(rig.shown(u"selectPrinter"_s));
  EXPECT_TRUE(rig.shown(u"printerModel"_s));
  EXPECT_TRUE(completeEnabled());
  // A name the rules refuse blocks the save and says why under the field.
  nameField()->selectAll();
  QTest::keyClicks(nameField(), QString(51, u'x'));
  rig.settle();
  EXPECT_FALSE(completeEnabled());
  auto* field = rig.editor()->findChild<CustomTextFormField*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->errorText(), u"The name can be at most 50 characters long."_s);
  EXPECT_TRUE(field->errorLine()->isVisibleTo(rig.root));
  // A valid name has to lift the refusal again, otherwise the complete button would stay disabled
  // and the save below could not happen.
  nameField()->selectAll();
  QTest::keyClicks(nameField(), u"Bar"_s);
  rig.settle();
  setStatus(BillType::food_service_counter_receipt, true);

  rig.click(complete());
  ASSERT_TRUE(rig.waitEditorClosed());
  const auto stored = rig.stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, u"Bar"_s);
  EXPECT_EQ(stored[0].ip, u"127.0.0.5"_s);
  EXPECT_EQ(stored[0].billTypes, std::vector{BillType::food_service_counter_receipt});
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.view->rows().size() == 1; }, 3000));
  EXPECT_EQ(rig.view->rows()[0]->shownLines(),
            (QStringList{u"Bar"_s, u"TCP:127.0.0.5:9100"_s, u"Kitchen ticket"_s}));
  // A successful save is silent: the sheet closes and the new row is the only feedback.
  EXPECT_TRUE(rig.toasts().empty());
}

// Turning a type on appends it unless present, and turning it off removes it if present. Shift
// twice then customer gives shift, customer; shift off twice then the after-serving receipt gives
// customer, after-serving. Repeating a step changes nothing.
TEST_F(PrinterStationEditorTest, BillTypesKeepTheOrderTheyWereTurnedOnAndNeverRepeat) {
  openNew();
  pickPrinter(u"127.0.0.5"_s);
  setStatus(BillType::shift_receipt, true);
  setStatus(BillType::shift_receipt, true);
  setStatus(BillType::customer_receipt, true);
  EXPECT_EQ(workingBills(), (std::vector{BillType::shift_receipt, BillType::customer_receipt}));
  setStatus(BillType::shift_receipt, false);
  setStatus(BillType::shift_receipt, false);
  setStatus(BillType::after_serving_the_dish_receipt, true);
  EXPECT_EQ(workingBills(),
            (std::vector{BillType::customer_receipt, BillType::after_serving_the_dish_receipt}));
  EXPECT_EQ(rig.editor()
                ->billTile(BillType::customer_receipt)
                ->findChild<QLabel*>(u"billTypeStatusValue"_s)
                ->text(),
            u"On"_s);
  EXPECT_EQ(rig.editor()
                ->billTile(BillType::shift_receipt)
                ->findChild<QLabel*>(u"billTypeStatusValue"_s)
                ->text(),
            u"Off"_s);
  // A tile that is off still opens its options, with its bill type.
  rig.click(rig.editor()->billTile(BillType::shift_receipt));
  const Route* top = rig.container()->navigator()->top();
  EXPECT_EQ(top->settings().name, u"/edit-option"_s);
  // The bill type is checked twice: in the arguments carried by the route, and in the page built
  // from them. Either could fall back to a default and hide a tile that passes nothing.
  EXPECT_EQ(editOptionBillType(top->settings().arguments), BillType::shift_receipt);
  auto* options = qobject_cast<EditPrinterDeviceOptionView*>(top->widget());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->billType(), BillType::shift_receipt);
}

// The station is stored with customer, kitchen and shift types in that order, and only the kitchen
// ticket may remain. Opening the editor does not strip the others; the save does.
TEST_F(PrinterStationEditorTest, AnImpactPrinterDimsTheReceiptAndShiftReportAndDropsThemOnSave) {
  POSPrinterDevice impact =
      stationOf("dm", "Kitchen", "127.0.0.5",
                {BillType::customer_receipt, BillType::food_service_counter_receipt,
                 BillType::shift_receipt});
  impact.deviceType = POSDeviceType::dot_matrix;
  rig.store_({impact});
  rig.mountList();
  openRow(0);
  // Support flag, notice, dimming effect and keyboard focus must all follow the one rule in
  // isAllowedOnDotMatrix. Checking each type both ways also proves that allowed tiles carry none
  // of the marks.
  for (BillType type : supportBillTypes()) {
    SCOPED_TRACE(billTypeKey(type).toStdString());
    ItemBillTypeSessionWidget* tile = rig.editor()->billTile(type);
    const bool allowed = isAllowedOnDotMatrix(type);
    EXPECT_EQ(tile->supported(), allowed);
    EXPECT_EQ(tile->findChild<QLabel*>(u"billTypeUnsupported"_s)->isVisibleTo(tile), !allowed);
    EXPECT_EQ(tile->graphicsEffect() != nullptr, !allowed);
    EXPECT_EQ(tile->focusPolicy() == Qt::NoFocus, !allowed);
  }
  EXPECT_EQ(rig.named<QLabel>(u"billTypeUnsupported"_s)->text(), u"Unsupported"_s);
  // A dimmed tile ignores taps.
  QTest::mouseClick(rig.editor()->billTile(BillType::customer_receipt), Qt::LeftButton);
  rig.settle();
  // A depth of one means only the station page is on the navigator, so the click opened no options
  // page.
  EXPECT_EQ(rig.container()->navigator()->depth(), 1);
  rig.screenshot(u"printer_station_editor_dot_matrix.png"_s);

  rig.click(complete());
  ASSERT_TRUE(rig.waitEditorClosed());
  EXPECT_EQ(rig.stored()[0].billTypes, std::vector{BillType::food_service_counter_receipt});
}

TEST_F(PrinterStationEditorTest, LabelModeHidesTheTilesAndSavesNoBillTypes) {
  rig.store_({stationOf("lb", "Labels", "127.0.0.5",
                        {BillType::food_service_counter_receipt, BillType::customer_receipt})});
  rig.mountList();
  openRow(0);
  EXPECT_TRUE(rig.named<OptionRow>(u"mode_receipt"_s)->isChecked());
  rig.click(rig.named(u"mode_label"_s));
  EXPECT_TRUE(rig.named<OptionRow>(u"mode_label"_s)->isChecked());
  EXPECT_FALSE(rig.shown(u"billType_customer_receipt"_s));
  EXPECT_TRUE(rig.shown(u"labelOptions"_s));
  rig.screenshot(u"printer_station_editor_label.png"_s);
  // Back and forth keeps the working copy's bill types; only the save drops them.
  rig.click(rig.named(u"mode_receipt"_s));
  // Both types are still there after label mode and back, so trying out a mode costs the user
  // nothing until the save.
  EXPECT_EQ(workingBills().size(), 2u);
  rig.click(rig.named(u"mode_label"_s));
  rig.click(complete());
  ASSERT_TRUE(rig.waitEditorClosed());
  const auto stored = rig.stored();
  EXPECT_EQ(stored[0].mode, DevicePrinterMode::label);
  EXPECT_TRUE(stored[0].billTypes.empty());
  // The last line of the row changes from the bill types to "Label" once the list has taken in the
  // saved station, hence the wait.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rig.view->rows()[0]->shownLines().last() == u"Label"_s; }, 3000));
}

// The station has no known series, which would normally offer editing, so the missing edit label
// here comes from its relayed connection alone.
TEST_F(PrinterStationEditorTest, ARelayedStationKeepsItsModeAndOffersNoChange) {
  POSPrinterDevice relay = stationOf("rl", "Relay", "127.0.0.8", {BillType::customer_receipt});
  relay.type = ConnectionType::pos_proxy;
  relay.remotePrinterId = u"remote-1"_s;
  relay.remotePrinterName = u"Kitchen"_s;
  rig.store_({relay});
  rig.mountList();
  openRow(0);
  EXPECT_FALSE(rig.shown(u"changePrinter"_s));
  EXPECT_FALSE(rig.shown(u"printerModelEdit"_s));
  QTest::mouseClick(rig.named(u"mode_label"_s), Qt::LeftButton);
  rig.settle();
  // The click on label mode must leave the working copy on receipt, and the graphics effect shows
  // that the whole mode section is dimmed.
  EXPECT_EQ(rig.container()->cubit()->device().mode, DevicePrinterMode::receipt);
  EXPECT_NE(rig.named(u"printerMode"_s)->graphicsEffect(), nullptr);
  // Its card ignores taps: no properties page.
  QTest::mouseClick(rig.named(u"printerModel"_s), Qt::LeftButton);
  rig.settle();
  EXPECT_EQ(rig.container()->navigator()->depth(), 1);
}

TEST_F(PrinterStationEditorTest, AnUnknownSeriesOpensThePropertiesPage) {
  rig.store_({stationOf("u1", "Bar", "127.0.0.5")});
  rig.mountList();
  openRow(0);
  ASSERT_TRUE(rig.shown(u"printerModelEdit"_s));
  rig.click(rig.named(u"printerModel"_s));
  EXPECT_EQ(rig.container()->navigator()->top()->settings().name, u"/edit-model"_s);
  rig.container()->navigator()->pop();
  ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
  rig.click(rig.named(u"changePrinter"_s));
  EXPECT_EQ(rig.container()->navigator()->top()->settings().name, u"/discovers"_s);
  // Going back counts as a visit too: the station page is reported on opening and again after the
  // pop, between the properties page and the discovery page.
  EXPECT_EQ(rig.analytics->heard->names,
            (std::vector{u"/printers"_s, u"/edit-model"_s, u"/printers"_s, u"/discovers"_s}));
}

TEST_F(PrinterStationEditorTest, AWriteTheStoreRefusesKeepsTheEditorOpenWithItsCopy) {
  // A store that was never opened refuses every write.
  const QTemporaryDir closedDir;
  std::shared_ptr<DataManager> closed = zelmora_test::runTask(DataManagerImpl::create(
      PreferencesFiles{closedDir.path()}, closedDir.path() + u"/boxes"_s, u"vi"_s, false));
  PrinterDeviceBlocDeps deps;
  deps.data = closed;
  // The holder is replaced before openNew mounts the list, so that list and editor are built over
  // the refusing store. The old holder is closed first.
  rig.printers->close();
  rig.printers = std::make_shared<PrinterDeviceBloc>(std::move(deps));
  openNew();
  QTest::keyClicks(nameField(), u"Bar"_s);
  pickPrinter(u"127.0.0.5"_s);
  rig.click(complete());
  // The toast marks the end of the failed save; the checks on the editor's state would mean little
  // before it appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 5000));
  EXPECT_EQ(rig.toasts().front(), u"Something went wrong, please try again!"_s);
  auto* toast = ToastHost::of(rig.root)->toasts().front();
  EXPECT_EQ(toast->titleLabel()->fullText(), u"Notification"_s);
  ASSERT_NE(rig.editor(), nullptr);
  // The saving state must be cleared and the button enabled again, so the user can retry with the
  // same name and printer.
  EXPECT_FALSE(rig.editor()->saving());
  EXPECT_TRUE(completeEnabled());
  EXPECT_EQ(nameField()->text(), u"Bar"_s);
  EXPECT_EQ(rig.container()->cubit()->device().ip, u"127.0.0.5"_s);
}

TEST_F(PrinterStationEditorTest, TheTestPrintGoesToTheUnsavedStationsPrinter) {
  zelmora_test::FakePrinter printer;
  // The replies are registered before the test print starts, so the printer socket can answer both
  // status requests as soon as they arrive.
  printer.answerStatus(1, QByteArray::fromHex("16"));
  printer.answerStatus(4, QByteArray::fromHex("12"));
  openNew();
  QTest::keyClicks(nameField(), u"Counter"_s);
  pickPrinter(u"127.0.0.1"_s, printer.port());
  rig.click(rig.named(u"printTest"_s));
  // Busy state is checked straight after the click, before any waiting, because it is gone again
  // once the result toast is up.
  EXPECT_TRUE(rig.editor()->printTestBusy());
  EXPECT_TRUE(rig.named<ButtonContainer>(u"printTest"_s)->isLoading());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 15000));
  EXPECT_EQ(rig.toasts().front(), u"Print test success"_s);
  EXPECT_FALSE(rig.editor()->printTestBusy());
  const QStringList lines = zelmora_test::readEscPos(printer.received()).textLines();
  ASSERT_FALSE(lines.isEmpty());
  // "Test Print for Counter", in the shop's language.
  EXPECT_TRUE(lines.first().endsWith(u" Counter"_s)) << lines.first().toStdString();
  EXPECT_TRUE(rig.stored().empty()) << "a test stores nothing";

  // Nothing listens on this port, so the connection fails. The first toast is still there, which
  // is why the wait is for two, and front() then returns the newer one.
  pickPrinter(u"127.0.0.1"_s, zelmora_test::unusedLoopbackPort());
  rig.click(rig.named(u"printTest"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.toasts().size() == 2; }, 15000));
  EXPECT_EQ(rig.toasts().front(), u"Connection to device failed"_s);
}

// Escape closes the sheet while the test print is still pending. Waiting for the finished event is
// essential: without it the toast list would be empty merely because no answer had come yet.
TEST_F(PrinterStationEditorTest, ATestAnsweredAfterTheSheetClosedShowsNothing) {
  openNew();
  pickPrinter(u"127.0.0.1"_s, zelmora_test::unusedLoopbackPort());
  rig.click(rig.named(u"printTest"_s));
  QTest::keyClick(nameField(), Qt::Key_Escape);
  ASSERT_TRUE(rig.waitEditorClosed());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return rig.analytics->eventCount(u"printer_test_finished"_s) == 1; }, 15000));
  rig.settle();
  EXPECT_TRUE(rig.toasts().empty());
}

TEST_F(PrinterStationEditorTest, KeyboardWalksTheEditorReturnSavesAndEscapeCloses) {
  rig.store_({stationOf("k1", "Bar", "127.0.0.5")});
  rig.mountList();
  // The first row is reached by Tab from "Create printer station" and opens with Return.
  auto* create = rig.named(u"createPrinterStation"_s);
  create->setFocus(Qt::TabFocusReason);
  QTest::keyClick(create, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rig.view->rows()[0]);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_NE(rig.waitForEditor(), nullptr);
  // The editor's Tab order, from the name field on: the stops Tab reaches, in order.
  const QStringList walk = station_test::tabStops(nameField(), rig.root, 6);
  EXPECT_EQ(walk.mid(0, 4), (QStringList{u"changePrinter"_s, u"printerModel"_s, u"mode_receipt"_s,
                                         u"mode_label"_s}))
      << walk.join(u',').toStdString();

  // Escape leaves without saving.
  nameField()->selectAll();
  QTest::keyClicks(nameField(), u"Renamed"_s);
  QTest::keyClick(nameField(), Qt::Key_Escape);
  ASSERT_TRUE(rig.waitEditorClosed());
  // The store must still hold the old name although the field said "Renamed", which shows that
  // typing reaches only the working copy.
  EXPECT_EQ(rig.stored()[0].name, u"Bar"_s);

  // Return in the name field saves.
  rig.click(rig.view->rows()[0]);
  rig.waitForEditor();
  nameField()->selectAll();
  QTest::keyClicks(nameField(), u"Bar 2"_s);
  QTest::keyClick(nameField(), Qt::Key_Return);
  ASSERT_TRUE(rig.waitEditorClosed());
  EXPECT_EQ(rig.stored()[0].name, u"Bar 2"_s);
}

// Contrast is checked in three states: the list with receipt, label and relayed rows, the empty
// editor, and the editor with a printer and an active bill type. Comparing against an empty list
// makes a failure print the offending labels.
TEST_F(PrinterStationEditorTest, TextsReadAtFourAndAHalfToOneAndTheScreenshots) {
  POSPrinterDevice label = stationOf("s2", "Labels", "127.0.0.6");
  label.mode = DevicePrinterMode::label;
  POSPrinterDevice relay = stationOf("s3", "Relay", "127.0.0.8", {BillType::customer_receipt});
  relay.type = ConnectionType::pos_proxy;
  relay.remotePrinterName = u"Kitchen"_s;
  rig.store_(
      {stationOf("s1", "Bar", "127.0.0.5", {BillType::customer_receipt, BillType::shift_receipt}),
       label, relay});
  rig.mountList();
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"printer_station_list.png"_s);
  rig.click(rig.named(u"createPrinterStation"_s));
  rig.waitForEditor();
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"printer_station_editor_new.png"_s);
  QTest::keyClicks(nameField(), u"Bar"_s);
  pickPrinter(u"127.0.0.5"_s);
  setStatus(BillType::customer_receipt, true);
  EXPECT_EQ(lowContrastLabels(rig.root), QStringList());
  rig.screenshot(u"printer_station_editor_picked.png"_s);
}

// The list and a station's editor built in the smallest and the largest window, at that
// window's scale: nothing cut.
TEST(PrinterStationPictures, TheListAndTheEditorAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    StationRig rig;
    // The size is set before anything is mounted, so the widgets are built for this window and not
    // resized into it. A separate rig per size keeps the runs independent.
    zelmora_test::useWindowSize(rig.root, size);
    POSPrinterDevice relay = stationOf("s3", "Relay", "127.0.0.8", {BillType::customer_receipt});
    relay.type = ConnectionType::pos_proxy;
    relay.remotePrinterName = u"Kitchen"_s;
    rig.store_(
        {stationOf("s1", "Bar", "127.0.0.5", {BillType::customer_receipt, BillType::shift_receipt}),
         relay});
    rig.mountList();
    rig.settle();
    zelmora_test::edgeShot(rig.root, u"printer_station_list"_s);
    rig.click(rig.named(u"stationRow_0"_s));
    ASSERT_NE(rig.waitForEditor(), nullptr);
    zelmora_test::edgeShot(rig.root, u"printer_station_editor"_s);
  }
}

TEST_F(PrinterStationEditorTest, StationsSurviveARestart) {
  openNew();
  QTest::keyClicks(nameField(), u"Bar counter"_s);
  pickPrinter(u"127.0.0.5"_s);
  setStatus(BillType::food_service_counter_receipt, true);
  rig.click(complete());
  ASSERT_TRUE(rig.waitEditorClosed());
  // Order matters here: the view is scheduled for deletion, the holder closed and released, and
  // settling lets the deletion run before the store reopens. The new holder and view then have
  // only the stored data to show, not leftovers in memory.
  rig.view->deleteLater();
  rig.printers->close();
  rig.printers.reset();
  rig.settle();
  ASSERT_TRUE(rig.store.reopen());
  rig.makeHolder();
  rig.mountList();
  ASSERT_EQ(rig.view->rows().size(), 1u);
  EXPECT_EQ(rig.view->rows()[0]->shownLines(),
            (QStringList{u"Bar counter"_s, u"TCP:127.0.0.5:9100"_s, u"Kitchen ticket"_s}));
}

TEST(PrinterStationRoutesTest, UnknownNamesGiveABlankPageAndEditOptionDefaultsToTheReceipt) {
  // An empty argument and one of an unrelated type, here an int, both fall back to the customer
  // receipt. Only EditPrinterOptionArgs can select another type.
  EXPECT_EQ(editOptionBillType(std::any()), BillType::customer_receipt);
  EXPECT_EQ(editOptionBillType(std::any(42)), BillType::customer_receipt);
  EXPECT_EQ(editOptionBillType(EditPrinterOptionArgs{BillType::shift_receipt}),
            BillType::shift_receipt);
  StationRig rig;
  // Without a station the view starts on its root page in creation mode, so editing is false.
  PrinterStationView view(rig.deps(), std::nullopt);
  view.resize(800, 600);
  view.show();
  EXPECT_EQ(view.navigator()->top()->settings().name, u"/printers"_s);
  EXPECT_FALSE(view.editing());
  // An unknown route still produces a page, and the requested name is kept as a property so a
  // wrong route can be identified.
  view.push(u"/nowhere"_s);
  QWidget* blank = view.navigator()->top()->widget();
  EXPECT_EQ(blank->objectName(), u"blankPage"_s);
  EXPECT_EQ(blank->property("routeName").toString(), u"/nowhere"_s);
  view.push(u"/proxy-setup"_s);
  EXPECT_EQ(view.navigator()->top()->widget()->objectName(), u"addProxyPrinterView"_s);
  // Pushed without arguments, the page must end up with the same default as the helper checked at
  // the top of this test.
  view.push(u"/edit-option"_s);
  auto* options = qobject_cast<EditPrinterDeviceOptionView*>(view.navigator()->top()->widget());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->billType(), BillType::customer_receipt);
}

}  // namespace
}  // namespace zelmora
