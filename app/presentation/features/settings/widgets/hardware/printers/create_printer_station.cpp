/*
 * Builds the editor page of one printer station and keeps its widgets in step with the working
 * copy held by the cubit. Edits to the name and the bill types copy the device, change the copy
 * and hand it back through updateDeviceInfo(); the state binding then runs render(), which derives
 * visibility and button states from the cubit. Save, delete and test go to the printer bloc as
 * events whose callbacks report the outcome, and the editor closes only when a save or delete
 * succeeds. saving_ and testing_ live outside the cubit, so code that changes them calls render()
 * itself, except where the editor is closing.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/create_printer_station.h"

#include <QtWidgets/QBoxLayout>

#include <algorithm>

#include "app/common/di/app_handler.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_widgets.h"
#include "app/presentation/features/settings/widgets/hardware_device_name_view.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Pale red behind the destructive text, light enough for the error colour to read at 4.5:1.
constexpr QRgb kDeleteFace = 0xFFFEF3F3;

// Captions start empty; retranslate() gives them their text, at construction and again after a
// language change.
ThemedLabel* stationCaption(QWidget* parent) {
  auto* label = new ThemedLabel({}, TextRole::titleMedium, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Filters a copy, so the station passed in keeps its full choice. Label mode is tested first and
// stores no types, even on a dot matrix printer. Otherwise a dot matrix station with three types,
// one of them not allowed there, stores two, and other printers store all three.
std::vector<BillType> billTypesToStore(const POSPrinterDevice& station) {
  if (station.mode == DevicePrinterMode::label) return {};
  std::vector<BillType> kept = station.billTypes;
  if (station.deviceType == POSDeviceType::dot_matrix)
    std::erase_if(kept, [](BillType type) { return !isAllowedOnDotMatrix(type); });
  return kept;
}

// An error key that names no known printer error is shown as a network failure.
QString stationSaveFailureMessage(const QString& error) {
  const std::optional<PrinterErrorType> known = printerErrorTypeFromKey(error);
  return known ? msg(*known) : kitText("common.networkFailed");
}

// The body reads cubit_ and not the parameter, which is empty once it has been moved into the
// member. The catalogue is moved on later, into the label options.
CreatePrinterStation::CreatePrinterStation(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                           std::shared_ptr<PrinterDeviceBloc> printers,
                                           bool editing, QWidget* parent,
                                           std::shared_ptr<PrinterScopeCatalogue> catalogue)
    : ScreenBase(parent),
      cubit_(std::move(cubit)),
      printers_(std::move(printers)),
      editing_(editing) {
  // The name field, also when the page that opened the editor handed its focus to our header.
  setFirstFocusWinsOnFirstShow(true);
  auto* outer = printerPageOuter(this, u"createPrinterStation"_s);
  // Read once: it picks the widget classes, the offered bill types and the button layout, all of
  // which stay fixed for the life of this page.
  const bool phone = AppHandler::instance().isSmallDevice();

  // The test button: a print icon and its text, a spinner while the test runs.
  auto* testFace = new QWidget;
  auto* testRow = new QHBoxLayout(testFace);
  testRow->setContentsMargins(0, 0, 0, 0);
  testRow->setSpacing(Scale::px(Scale::w(8)));
  testRow->addWidget(new SvgIcon(u"assets/icons/ic_print.svg"_s,
                                 {.width = 20, .height = 20, .tint = color(AppColors::text)}));
  printTestText_ = new ThemedLabel({}, TextRole::titleSmall, color(AppColors::text));
  testRow->addWidget(printTestText_);
  // The phone's header holds the icon alone.
  if (phone) printTestText_->hide();
  const int testPad = Scale::px(Scale::w(phone ? 10 : 16));
  printTest_ = new ButtonContainer(testFace, [this] { onPrintTest(); },
                                   {.height = 44,
                                    .background = color(AppColors::disabled),
                                    .padding = QMargins(testPad, 0, testPad, 0)});
  printTest_->setObjectName(u"printTest"_s);
  auto* trailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->addStretch(1);
  trailingRow->addWidget(printTest_);
  // Going back closes the editor without sending a save event; the edits exist only in the cubit's
  // working copy.
  appBar_ = new SimpleAppBarWidget(
      {}, {.closeIcon = true, .onBack = [this] { closeEditorOf(this); }, .trailing = trailing},
      this);
  outer->addWidget(appBar_);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  padPrinterPageColumn(column, 12);

  nameLabel_ = stationCaption(content);
  column->addWidget(nameLabel_);
  // Other stations read the name through the relay: the device name's rules hold.
  name_ =
      new CustomTextFormField({.initialText = cubit_->device().name.value_or(QString()),
                               .hintText = kitText("setting.printerLabelHint"),
                               .onChanged = [this](const QString& text) { onNameChanged(text); },
                               .validator = nameRuleMessage,
                               .autovalidateMode = AutovalidateMode::always},
                              content);
  name_->editor()->setObjectName(u"stationName"_s);
  nameLabel_->setBuddy(name_->editor());
  column->addWidget(name_);

  auto* modelRow = new QHBoxLayout;
  modelLabel_ = stationCaption(content);
  modelRow->addWidget(modelLabel_, 1);
  changeText_ = new ThemedLabel({}, TextRole::titleSmall, color(AppColors::primary));
  change_ = new InkwellWidget(
      changeText_, [this] { openDeviceDiscovers(); }, {}, 8, content);
  change_->setObjectName(u"changePrinter"_s);
  change_->setMinimumHeight(Theme::kMinTouchTarget);
  modelRow->addWidget(change_);
  column->addLayout(modelRow);

  auto* selectFace = new RoundedFace(color(AppColors::fieldFill), 12);
  auto* selectRow = new QHBoxLayout(selectFace);
  selectRow->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(16)),
                                Scale::px(Scale::w(16)), Scale::px(Scale::w(16)));
  selectText_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::secondaryText));
  selectRow->addWidget(selectText_, 1);
  selectRow->addWidget(new SvgIcon(u"assets/icons/arrow_right_24.svg"_s));
  // Leads to the same discovery page as change_. render() shows this row while no printer is
  // picked and the change link once one is, so the two are not visible together.
  select_ = new InkwellWidget(
      selectFace, [this] { openDeviceDiscovers(); }, {}, 12, content);
  select_->setObjectName(u"selectPrinter"_s);
  column->addWidget(select_);
  model_ = new PrinterModelItem([this] { editModelView(); }, content);
  column->addWidget(model_);

  modeLabel_ = stationCaption(content);
  column->addWidget(modeLabel_);
  mode_ =
      phone ? new PrinterModeMobileWidget(cubit_, content) : new PrinterModeWidget(cubit_, content);
  column->addWidget(mode_);

  billTypes_ = new QWidget(content);
  auto* tiles = new QVBoxLayout(billTypes_);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(Scale::px(Scale::h(12)));
  billTypesHeading_ = stationCaption(billTypes_);
  tiles->addWidget(billTypesHeading_);
  // The phone offers no food runner ticket.
  const std::vector<BillType>& offered = phone ? supportMobileBillTypes() : supportBillTypes();
  // tiles_ holds just the types offered here. A type that is stored but not offered has no tile,
  // yet it stays in the station's list, because a switch adds or removes only its own type.
  for (BillType type : offered) {
    // The type is captured by value, since the callbacks outlive this pass of the loop.
    const auto onStatus = [this, type](bool on) { onBillTypeStatusChanged(type, on); };
    const auto onTap = [this, type] { gotoEditOptionView(type); };
    ItemBillTypeSessionWidget* tile =
        phone ? new ItemBillTypeSessionMobileWidget(getName(type), onTap, billTypeIcon(type),
                                                    onStatus, billTypes_)
              : new ItemBillTypeSessionWidget(getName(type), onTap, billTypeIcon(type), onStatus,
                                              billTypes_);
    tile->setObjectName(u"billType_"_s + billTypeKey(type));
    tiles->addWidget(tile);
    tiles_[type] = tile;
  }
  column->addWidget(billTypes_);
  // Gets the same cubit as the page, and takes the place of the bill type tiles when the station
  // is in label mode.
  labelOptions_ = new EditDeviceOptionByLabelWidget(cubit_, std::move(catalogue), content);
  labelOptions_->setObjectName(u"labelOptions"_s);
  column->addWidget(labelOptions_);
  column->addStretch(1);

  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"stationScroll"_s);
  // Keeps the scroll area itself out of the tab order, so Tab goes from one control to the next.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setContent(content);
  // The scroll area takes the spare height and the buttons are added to the outer layout after it,
  // so delete and save stay in view while the content scrolls.
  outer->addWidget(scroll, 1);

  // A row of delete then save; on a phone save at full width with delete under it.
  QBoxLayout* buttons = phone ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
  const int pad = printerPagePad();
  buttons->setContentsMargins(pad, Scale::px(Scale::h(12)), pad, pad);
  buttons->setSpacing(Scale::px(phone ? Scale::h(8) : Scale::w(16)));
  delete_ = new ButtonContainer(QString(), [this] { onDeleteDevice(); },
                                {.background = QColor::fromRgb(kDeleteFace)});
  delete_->setObjectName(u"stationDelete"_s);
  delete_->label()->setTextColor(color(AppColors::error));
  complete_ = new ButtonContainer(QString(), [this] { onCreateDevice(); });
  complete_->setObjectName(u"stationComplete"_s);
  // Return in the name field saves when the station may be saved.
  complete_->setDefaultFor(name_);
  if (phone) {
    buttons->addWidget(complete_);
    buttons->addWidget(delete_);
  } else {
    buttons->addWidget(delete_, 1);
    buttons->addWidget(complete_, 1);
  }
  outer->addLayout(buttons);
  // Tab order follows creation by default, and delete_ was created first; on a phone save stands
  // above it and should be reached first.
  if (phone) QWidget::setTabOrder(complete_, delete_);
  // Hidden only once it has a parent: a parentless show would open it as a window of its own.
  if (!editing_) delete_->hide();

  // The calls form a chain from the name down to the model row, so their order matters. Hidden
  // widgets are skipped by Tab, which lets change_ and select_ share the chain although at most
  // one of them shows.
  QWidget::setTabOrder(name_->editor(), change_);
  QWidget::setTabOrder(change_, select_);
  QWidget::setTabOrder(select_, model_);

  retranslate();
  // Comes last because render() touches the tiles, the label options and the buttons, which all
  // have to exist by then.
  bindState(this, *cubit_, [this](const CreatePrinterDeviceState&) { render(); });
}

CreatePrinterStation::~CreatePrinterStation() = default;

// Null for a type without a tile, such as one the phone does not offer.
ItemBillTypeSessionWidget* CreatePrinterStation::billTile(BillType type) const {
  const auto found = tiles_.find(type);
  return found == tiles_.end() ? nullptr : found->second;
}

QWidget* CreatePrinterStation::firstFocus() {
  return name_->editor();
}

// Derives everything from the cubit's device plus saving_ and testing_, so it can run at any time
// and as often as needed. It does not write to the name field, which leaves the user's text and
// cursor alone.
void CreatePrinterStation::render() {
  const POSPrinterDevice& station = cubit_->device();
  const bool picked = station.primaryId().has_value();
  printTest_->setVisible(picked);
  printTest_->setLoading(testing_);
  // A station that prints through another station gets no change link, though its model row still
  // shows.
  change_->setVisible(picked && station.type != ConnectionType::pos_proxy);
  select_->setVisible(!picked);
  model_->setVisible(picked);
  if (picked) model_->setStation(station);
  const bool label = station.mode == DevicePrinterMode::label;
  billTypes_->setVisible(!label);
  labelOptions_->setVisible(label);
  for (const auto& [type, tile] : tiles_) {
    // Switched on and supported are passed separately. A dot matrix station that holds a type not
    // allowed there gives true and false: the choice is kept in the working copy, and
    // billTypesToStore() drops it on saving.
    const bool supported =
        !label && (station.deviceType != POSDeviceType::dot_matrix || isAllowedOnDotMatrix(type));
    tile->setState(station.hasBillType(type), supported);
  }
  complete_->setInactive(saving_ || !cubit_->validated());
}

// The cubit gets the trimmed name while the field keeps the text as typed: "  Bar  " is stored as
// "Bar". A blank field gives an empty string, not an absent name.
void CreatePrinterStation::onNameChanged(const QString& text) {
  POSPrinterDevice station = cubit_->device();
  station.name = text.trimmed();
  cubit_->updateDeviceInfo(std::move(station));
}

void CreatePrinterStation::onBillTypeStatusChanged(BillType type, bool on) {
  POSPrinterDevice station = cubit_->device();
  std::vector<BillType> types = station.billTypes;
  // Guards against duplicates when a type that is already in the list is switched on again. A
  // newly added type goes to the end, so switching the first of two types off and on swaps their
  // order.
  const bool present = std::find(types.begin(), types.end(), type) != types.end();
  if (on && !present) types.push_back(type);
  if (!on && present) std::erase(types, type);
  station.billTypes = std::move(types);
  cubit_->updateDeviceInfo(std::move(station));
}

void CreatePrinterStation::openDeviceDiscovers() {
  if (auto* host = PrinterStationHost::of(this))
    host->openPage(PrinterStationHost::Page::discovers);
}

void CreatePrinterStation::editModelView() {
  // The model row is visible and can be tapped for every picked printer, so the check for an
  // editable model has to happen here.
  if (!isEditablePrinterModel(cubit_->device())) return;
  if (auto* host = PrinterStationHost::of(this))
    host->openPage(PrinterStationHost::Page::editModel);
}

// Passes the bill type along, so that the page knows whose options to edit.
void CreatePrinterStation::gotoEditOptionView(BillType type) {
  if (auto* host = PrinterStationHost::of(this))
    host->openPage(PrinterStationHost::Page::editOption, type);
}

void CreatePrinterStation::onCreateDevice() {
  // Checked here as well as in render(), so a second save cannot start while one is running,
  // whatever state the button is in.
  if (saving_ || !cubit_->validated()) return;
  POSPrinterDevice station = cubit_->device();
  // Only this copy loses the types that do not apply. The cubit keeps them, so after a failed save
  // the tiles still show what the user chose.
  station.billTypes = billTypesToStore(station);
  // One save at a time: the button waits for the answer.
  saving_ = true;
  // saving_ is not part of the cubit's state, so no binding would redraw the button.
  render();
  printers_->add(
      AddNewPrinterDeviceEvent{std::move(station), guarded([this](std::optional<QString> error) {
                                 // Closing: the button stays pressed until the sheet is gone.
                                 if (!error) {
                                   // No error means the station was stored. saving_ is left true
                                   // on this path, which also blocks another save while the editor
                                   // closes.
                                   closeEditorOf(this);
                                   return;
                                 }
                                 // Has to be reset before render(), or the button would stay
                                 // inactive and the user could not try again.
                                 saving_ = false;
                                 render();
                                 ToastContainer::showError(this, stationSaveFailureMessage(*error),
                                                           kitText("common.notification"));
                               })});
}

void CreatePrinterStation::onDeleteDevice() {
  // A new station has nothing stored to delete; its delete button is hidden too.
  if (!editing_) return;
  // A delete that was not stored keeps the station and the page.
  printers_->add(
      DeletePrinterDeviceEvent{cubit_->device().id, guarded([this](std::optional<QString> error) {
                                 if (!error) {
                                   closeEditorOf(this);
                                   return;
                                 }
                                 ToastContainer::showError(this, stationSaveFailureMessage(*error),
                                                           kitText("common.notification"));
                               })});
}

void CreatePrinterStation::onPrintTest() {
  // One test at a time, and only with a printer picked, the same condition under which render()
  // shows the button.
  if (testing_ || !cubit_->device().primaryId()) return;
  testing_ = true;
  // Shows the spinner at once, since testing_ is no part of the cubit's state.
  render();
  // The working copy as it is now: a printer can be tried before it is saved.
  printers_->add(TestPrinterDeviceEvent{
      cubit_->device(), guarded([this](bool printed) {
        // Cleared for both outcomes before the message is shown, so the button can be used again
        // after a failed test.
        testing_ = false;
        render();
        if (printed)
          ToastContainer::showSuccess(this, kitText("setting.printTestSuccess"));
        else
          ToastContainer::showError(this, kitText("setting.connectionToDeviceFailed"));
      })});
}

// Also runs at the end of the constructor, because labels and buttons are created without text. A
// new text on this page needs a line here, or it stays empty.
void CreatePrinterStation::retranslate() {
  appBar_->titleLabel()->setFullText(
      kitText(editing_ ? "setting.editPrinters" : "setting.createPrinters"));
  printTestText_->setText(kitText("setting.printTest"));
  nameLabel_->setText(kitText("setting.printerName"));
  modelLabel_->setText(kitText("setting.printerModelHint"));
  changeText_->setText(kitText("setting.change"));
  selectText_->setText(kitText("setting.printerSelect"));
  modeLabel_->setText(kitText("setting.printerMode"));
  billTypesHeading_->setText(kitText("setting.printerBillTypeTitle"));
  // The tiles got their titles when they were built, so the names are looked up again in the
  // current language.
  for (const auto& [type, tile] : tiles_) tile->setTitle(getName(type));
  mode_->retranslate();
  model_->retranslate();
  delete_->label()->setText(kitText("setting.printerDeleteStation"));
  complete_->label()->setText(kitText("setting.printerCreateConfirm"));
  // Runs the name rule again, so that an error already on display is replaced by its text in the
  // new language.
  name_->validate();
}

}  // namespace zelmora
