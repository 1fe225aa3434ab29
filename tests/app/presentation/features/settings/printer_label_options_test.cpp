// The options of a label station: a new station's values, the size fields and their messages
// against the editor's save check, the resolution, the scope choice, the copies shared with the
// kitchen ticket, the label-mode editor writing each change at once, and the test label.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "tests/app/presentation/features/settings/printer_scope_rig.h"
#include "tests/app/presentation/features/settings/printer_station_rig.h"
#include "tests/app/presentation/kit/window_shots.h"
#include "tests/support/fake_printer.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

using scope_test::lowContrastLabelsIn;
using scope_test::productOf;
using scope_test::ScopeRig;

// Sets the identity, the address and the label mode and nothing else. Sizes, resolution, scope and
// copies stay as a default-constructed device has them, so the defaults test can read them off the
// editor, and the save check and page tests start from values that pass.
POSPrinterDevice labelStation() {
  POSPrinterDevice s;
  s.id = u"lb"_s;
  s.name = u"Labels"_s;
  s.ip = u"127.0.0.1"_s;
  s.mode = DevicePrinterMode::label;
  return s;
}

// Replaces the text by key events, as a cashier would, so the field's own change handling runs on
// each stroke. The selection is deleted first, which lets an empty text leave the field empty.
// Typing 150 passes through 1 and 15 on the way, so only the state after the last key is worth
// checking.
void typeOver(NumberFieldWidget* field, const QString& text) {
  QLineEdit* input = field->field()->input();
  input->setFocus();
  input->selectAll();
  QTest::keyClick(input, Qt::Key_Backspace);
  if (!text.isEmpty()) QTest::keyClicks(input, text);
}

// The editor and the test hold the same cubit: the widgets show one side of a change and the
// cubit's device the other. The expectations compare both, with no save step between them.
class LabelEditorTest : public ::testing::Test {
 protected:
  // Replaces both the cubit and the editor pointer, so setting() and options() then speak of the
  // new station. A test that mounts twice deletes the first editor itself.
  EditDeviceOptionByLabelWidget* mount(POSPrinterDevice station) {
    cubit = std::make_shared<CreatePrinterDeviceCubit>(std::move(station));
    editor = rig.mount(new EditDeviceOptionByLabelWidget(cubit, rig.catalogue));
    return editor;
  }
  PrinterOptionLabelWidget* options() { return editor->options(); }
  // Reads through the cubit, so an expectation sees what the editor has written there and not what
  // a widget displays.
  const PosPrinterSetting& setting() { return cubit->device().setting; }
  // Index 0 is category and 1 is product. The click lands on the option's text, not on the option
  // widget itself, so each use also proves that the label chooses.
  void chooseApplyFor(int index) {
    rig.click(options()->applyFor()->group()->option(index)->findChild<ThemedLabel*>());
  }

  ScopeRig rig;
  std::shared_ptr<CreatePrinterDeviceCubit> cubit;
  EditDeviceOptionByLabelWidget* editor = nullptr;
};

TEST_F(LabelEditorTest, ANewLabelStationReadsItsDefaults) {
  mount(labelStation());
  EXPECT_EQ(options()->sizes()->widthField()->field()->input()->text(), u"50"_s);
  EXPECT_EQ(options()->sizes()->heightField()->field()->input()->text(), u"30"_s);
  // The placeholders repeat the default numbers, so an emptied field still shows 50 or 30 as a
  // hint although it then holds no value.
  EXPECT_EQ(options()->sizes()->widthField()->field()->input()->placeholderText(), u"50"_s);
  EXPECT_EQ(options()->sizes()->heightField()->field()->input()->placeholderText(), u"30"_s);
  EXPECT_TRUE(options()->sizes()->dpi()->option(0)->isChecked());
  EXPECT_FALSE(options()->printWhenPay()->check()->value());
  EXPECT_EQ(editor->applyForType(), ApplyPrinterForType::category);
  EXPECT_TRUE(options()->categories()->isVisible());
  EXPECT_FALSE(options()->products()->isVisible());
  // The scope starts as all categories ticked, which is why a station nobody has configured needs
  // no further choice.
  EXPECT_TRUE(options()->categories()->allCategoriesCheck()->value());
  EXPECT_EQ(options()->copies()->field()->input()->text(), u"1"_s);
  EXPECT_EQ(lowContrastLabelsIn(rig.root), QStringList());
  rig.screenshot(u"printer_label_options_new.png"_s);
}

// Built in the smallest and the largest window, at that window's scale: nothing cut.
TEST(LabelEditorPictures, ANewLabelStationAtTheEdgeSizes) {
  for (const QSize size : zelmora_test::kEdgeWindowSizes) {
    SCOPED_TRACE(size.width());
    ScopeRig rig;
    // The window gets its size before the editor is mounted, because the widgets must be built at
    // that scale and not resized into it.
    zelmora_test::useWindowSize(rig.root, size);
    auto cubit = std::make_shared<CreatePrinterDeviceCubit>(labelStation());
    rig.mount(new EditDeviceOptionByLabelWidget(cubit, rig.catalogue));
    ASSERT_TRUE(zelmora_test::waitUntilWindowSettled(rig.root));
    rig.settle();
    zelmora_test::edgeShot(rig.root, u"printer_label_options_new"_s);
  }
}

// The rows run in order on one editor, so each starts from what the row before left. A number out
// of bounds is shown as an error and still stored: 150 gives the message and is held as 150. An
// empty field has no number to store, so the station keeps the last one, 20 for the width and 201
// for the height.
TEST_F(LabelEditorTest, SizesShowTheFirstFailingRuleAndTheStationHoldsTheLastNumber) {
  const struct {
    bool width;
    const char* typed;
    // No value means that the field must show no error, which is the case on the bounds
    // themselves: 100 and 20 for the width, 200 for the height.
    std::optional<QString> message;
    // What the cubit must hold after the typing, whether or not the field complains.
    std::int64_t held;
  } cases[] = {
      {true, "150", u"Value must be less than or equal to 100."_s, 150},
      {true, "100", std::nullopt, 100},
      {true, "19", u"Value must be greater than or equal to 20."_s, 19},
      {true, "20", std::nullopt, 20},
      {true, "", u"This field cannot be empty."_s, 20},
      {false, "200", std::nullopt, 200},
      {false, "201", u"Value must be less than or equal to 200."_s, 201},
      {false, "", u"This field cannot be empty."_s, 201},
  };
  mount(labelStation());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    NumberFieldWidget* field =
        c.width ? options()->sizes()->widthField() : options()->sizes()->heightField();
    typeOver(field, QString::fromLatin1(c.typed));
    EXPECT_EQ(field->field()->errorText(), c.message);
    EXPECT_EQ(c.width ? setting().paperWidth : setting().paperHeight, c.held);
  }
  rig.screenshot(u"printer_label_options_size_message.png"_s);
}

TEST_F(LabelEditorTest, ThreeHundredByTheRadioOrByItsLabel) {
  mount(labelStation());
  // The second resolution is chosen by its text and the third by the option itself; both ways must
  // reach the cubit.
  rig.click(options()->sizes()->dpi()->option(1)->findChild<ThemedLabel*>());
  EXPECT_EQ(setting().dpi, DPI::dpi300);
  rig.click(options()->sizes()->dpi()->option(2));
  EXPECT_EQ(setting().dpi, DPI::dpi600);
  EXPECT_TRUE(options()->sizes()->dpi()->option(2)->isChecked());
}

// Walks one editor through product, the third choice and category. Each choice drops the ids
// picked under the one before, so the order of the steps matters.
TEST_F(LabelEditorTest, TheApplyForChoiceResetsTheScope) {
  POSPrinterDevice station = labelStation();
  station.setting.applyAllCategories = false;
  station.setting.categoryIds = {u"c1"_s};
  mount(station);
  EXPECT_EQ(editor->applyForType(), ApplyPrinterForType::category);

  // Product mode turns all categories off and forgets c1, yet picks no product, so the scope is
  // empty until the user chooses one.
  chooseApplyFor(1);
  EXPECT_EQ(editor->applyForType(), ApplyPrinterForType::product);
  EXPECT_FALSE(setting().applyAllCategories);
  EXPECT_TRUE(setting().categoryIds.empty());
  EXPECT_TRUE(setting().productIds.empty());
  EXPECT_TRUE(options()->products()->isVisible());
  EXPECT_FALSE(options()->categories()->isVisible());

  // The third choice shows the category selector alone and leaves all categories unticked, unlike
  // choice 0, which ticks it again.
  chooseApplyFor(2);
  EXPECT_TRUE(options()->categories()->isVisible());
  EXPECT_FALSE(options()->products()->isVisible());
  EXPECT_FALSE(options()->categories()->allCategoriesCheck()->value());
  EXPECT_TRUE(setting().categoryIds.empty());

  // Category, chosen categories, then Category again while it is selected.
  chooseApplyFor(0);
  // Choice 0 has just ticked all categories, so this click on the row turns it off.
  rig.click(options()->categories()->allCategoriesRow());
  EXPECT_FALSE(setting().applyAllCategories);
  PosPrinterSetting chosen = setting();
  chosen.categoryIds = {u"c1"_s};
  POSPrinterDevice withCategory = cubit->device();
  withCategory.setting = chosen;
  // The category is put in through the cubit rather than through the selector. The next click then
  // has a chosen c1 to throw away while Category is already selected.
  cubit->updateDeviceInfo(withCategory);
  chooseApplyFor(0);
  EXPECT_TRUE(setting().applyAllCategories);
  EXPECT_TRUE(setting().categoryIds.empty());
}

TEST_F(LabelEditorTest, ChangesReachTheEditorAtOnceAndProductModeNeedsNoProduct) {
  // Gives the id p1 used further down a product in the catalogue, set before the editor is built.
  rig.catalogue->setProducts({productOf("p1", "Trà đào")});
  mount(labelStation());
  rig.click(options()->printWhenPay()->row());
  EXPECT_TRUE(setting().printWhenPay);
  chooseApplyFor(1);
  EXPECT_EQ(cubit->device().mode, DevicePrinterMode::label);
  EXPECT_TRUE(setting().productIds.empty());
  EXPECT_FALSE(setting().applyAllCategories);
  // A chosen product in product mode keeps only the products.
  cubit->updateDeviceInfo([&] {
    POSPrinterDevice s = cubit->device();
    s.setting.productIds = {u"p1"_s};
    return s;
  }());
  // The editor has to take up the device pushed in from outside before its chips are counted.
  rig.settle();
  ASSERT_EQ(options()->products()->box()->chips().size(), 1u);
  QLineEdit* copies = options()->copies()->field()->input();
  // With the old count selected, typing 3 replaces it; without the selection the digit would be
  // added to the text already there.
  copies->selectAll();
  QTest::keyClicks(copies, u"3"_s);
  EXPECT_EQ(setting().numberConsecutive.foodServiceCounterReceipt, 3);
  // Changing the copies must not write back an older device: p1 arrived after the editor was
  // mounted and has to survive the edit.
  EXPECT_EQ(setting().productIds, std::vector<QString>{u"p1"_s});

  // The same count is the kitchen ticket's once the station prints receipts again.
  POSPrinterDevice receipt = cubit->device();
  receipt.mode = DevicePrinterMode::receipt;
  receipt.billTypes = {BillType::food_service_counter_receipt};
  // Built with empty callbacks and never mounted, since only the text of its copies row is read.
  PrinterOptionWidget kitchen(BillType::food_service_counter_receipt, receipt,
                              ApplyPrinterForType::product, rig.catalogue, {}, {});
  auto* kitchenCopies =
      static_cast<ConsecutiveWidget*>(kitchen.row(u"copies_food_service_counter_receipt"_s));
  EXPECT_EQ(kitchenCopies->field()->input()->text(), u"3"_s);
}

// The mode is not stored but worked out from the station. Here products win even while all
// categories apply, whereas deriveApplyFor gives both for the same pair on the option screen.
TEST_F(LabelEditorTest, TheModeFollowsTheStoredProducts) {
  POSPrinterDevice withProducts = labelStation();
  withProducts.setting.applyAllCategories = true;
  withProducts.setting.productIds = {u"p1"_s};
  mount(withProducts);
  EXPECT_EQ(editor->applyForType(), ApplyPrinterForType::product);
  // The first editor goes before the second is mounted, so that one editor at a time stands in the
  // rig. The stale pointer is replaced by the mount on the next line.
  delete editor;
  mount(labelStation());
  EXPECT_EQ(editor->applyForType(), ApplyPrinterForType::category);
}

TEST_F(LabelEditorTest, TheKeyboardWalksTheSizesAndChoosesTheResolution) {
  mount(labelStation());
  QLineEdit* width = options()->sizes()->widthField()->field()->input();
  QLineEdit* height = options()->sizes()->heightField()->field()->input();
  width->setFocus(Qt::TabFocusReason);
  QTest::keyClick(width, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), height);
  QTest::keyClick(height, Qt::Key_Tab);
  // The key goes to whichever widget took the focus after the height field. That stop is not
  // checked by itself; what counts is that one more Tab reaches the second resolution, where Space
  // chooses it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), options()->sizes()->dpi()->option(1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(setting().dpi, DPI::dpi300);
}

// The save check takes 20 to 100 for the width and 20 to 200 for the height, bounds included. Each
// refused row breaks just one bound, so a failure points at the rule concerned.
TEST(LabelSaveCheckTest, TheEditorRefusesSizesOutOfBounds) {
  const struct {
    std::int64_t width;
    std::int64_t height;
    bool valid;
  } cases[] = {{50, 30, true},   {20, 20, true},  {100, 200, true}, {19, 30, false},
               {101, 30, false}, {50, 19, false}, {50, 201, false}, {150, 30, false}};
  for (const auto& c : cases) {
    // Packs both sizes into one number for the failure text: 19 by 30 is traced as 19030.
    SCOPED_TRACE(c.width * 1000 + c.height);
    POSPrinterDevice s = labelStation();
    s.setting.paperWidth = c.width;
    s.setting.paperHeight = c.height;
    CreatePrinterDeviceCubit cubit(s);
    EXPECT_EQ(cubit.validated(), c.valid);
  }
}

class LabelStationPageTest : public ::testing::Test {
 protected:
  station_test::StationRig rig;
};

// Runs the whole way from the station list through the editor to the bytes on the wire. The typed
// sizes are never saved, so the test label has to be made from what the editor holds at that
// moment.
TEST_F(LabelStationPageTest, AWidthOutOfBoundsHoldsTheSaveAndTheTestLabelCarriesTheSizes) {
  zelmora_test::FakePrinter printer;
  printer.answerLabelStatus(0);  // ready
  POSPrinterDevice station = labelStation();
  // The station's address is the local host, so the fake printer's port is all that is needed to
  // lead the test label to it.
  station.port = printer.port();
  rig.store_({station});
  rig.mountList();
  rig.click(rig.named(u"stationRow_0"_s));
  rig.waitForEditor();
  ASSERT_TRUE(rig.shown(u"labelOptions"_s));
  auto* label = rig.named<EditDeviceOptionByLabelWidget>(u"labelOptions"_s);
  auto* complete = rig.named<ButtonContainer>(u"stationComplete"_s);
  EXPECT_FALSE(complete->options().disabled);
  typeOver(label->options()->sizes()->widthField(), u"150"_s);
  rig.settle();
  // The cubit has taken 150 by now, so the button is what keeps the bad width from being saved.
  EXPECT_TRUE(complete->options().disabled);
  typeOver(label->options()->sizes()->widthField(), u"60"_s);
  typeOver(label->options()->sizes()->heightField(), u"40"_s);
  rig.click(label->options()->sizes()->dpi()->option(1));
  rig.settle();
  EXPECT_FALSE(complete->options().disabled);

  rig.click(rig.named(u"printTest"_s));
  // The toast marks the end of the print attempt, so the received bytes are read only after it.
  // The 15 seconds are an upper limit, not a delay.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.toasts().empty(); }, 15000));
  // Latin-1 turns each byte into one character, so the text commands can be searched even if other
  // bytes stand between them.
  const QString sent = QString::fromLatin1(printer.received());
  // The trailing space makes the count match the command with its argument; one hit means that one
  // label was printed.
  EXPECT_EQ(sent.count(u"PRINT "_s), 1) << sent.toStdString();
  EXPECT_TRUE(sent.contains(u"SIZE 60.0 mm,40.0 mm"_s)) << sent.toStdString();
  // 300 dpi is 12 dots a millimetre: the first text sits 2 mm in from both edges.
  const QRegularExpressionMatch text = QRegularExpression(u"TEXT (\\d+),(\\d+),"_s).match(sent);
  ASSERT_TRUE(text.hasMatch()) << sent.toStdString();
  // 2 mm times 12 dots is 24. The position therefore also proves that the resolution clicked above
  // was used, since 600 dpi, at 24 dots a millimetre, would give 48.
  EXPECT_EQ(text.captured(1), u"24"_s);
  EXPECT_EQ(text.captured(2), u"24"_s);
}

}  // namespace
}  // namespace zelmora
