/*
 * Edits the print options of a station: a page for one bill type, and an embedded block for a
 * label station. The option widgets change nothing themselves. They copy the station they were
 * given, edit the copy, send it out through a callback and redraw when the owner hands a station
 * back through setStation. The owners differ in when they store it: the page keeps a working copy
 * until it is confirmed, while the label block writes every edit to the cubit at once. The
 * category or product choice travels beside the station, since it is derived from the setting
 * rather than read from a field of it.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>

#include <variant>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/bloc/printer_scope.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_option_fields.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The order of these tables is the order of the choices on screen. An index from a choice group is
// looked up here, and choiceIndex goes the other way, so names, labels and tables must be changed
// together.
constexpr ApplyPrinterForType kApplyFor[] = {
    ApplyPrinterForType::category, ApplyPrinterForType::product, ApplyPrinterForType::both};
constexpr DeviceFontWeight kFontWeights[] = {DeviceFontWeight::small, DeviceFontWeight::medium};
constexpr DPI kDpis[] = {DPI::dpi200, DPI::dpi300, DPI::dpi600};

// Position of a value in its table, or -1 if the table does not list it. For example, DPI::dpi300
// in kDpis gives 1.
template <class E, std::size_t N>
int choiceIndex(const E (&values)[N], E value) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == value) return static_cast<int>(i);
  return -1;
}

bool isPhone() {
  return AppHandler::instance().isSmallDevice();
}

// The two bill types that have price, font, scope and alert options.
bool isTicketType(BillType type) {
  return type == BillType::food_service_counter_receipt ||
         type == BillType::after_serving_the_dish_receipt;
}

// The scope selectors of this layout.
SelectCategoriesOption* scopeCategoriesFor(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                           bool applyAll, std::vector<QString> ids,
                                           std::function<void(bool)> onApplyAll,
                                           ScopeIdsChanged onIds, QWidget* parent) {
  // The phone widgets are returned through the base type, so the callers set values and texts in
  // the same way on both layouts. The layout is chosen once, when the widget is made.
  if (isPhone())
    return new SelectCategoryOptionsMobileWidget(std::move(catalogue), applyAll, std::move(ids),
                                                 std::move(onApplyAll), std::move(onIds), parent);
  return new SelectCategoriesOption(std::move(catalogue), applyAll, std::move(ids),
                                    std::move(onApplyAll), std::move(onIds), parent);
}

SelectProductsOption* scopeProductsFor(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                       std::vector<QString> ids, ScopeIdsChanged onIds,
                                       QWidget* parent) {
  if (isPhone())
    return new SelectProductOptionsMobileWidget(std::move(catalogue), std::move(ids),
                                                std::move(onIds), parent);
  return new SelectProductsOption(std::move(catalogue), std::move(ids), std::move(onIds), parent);
}

}  // namespace

SwitchOption::SwitchOption(std::function<void(bool)> onChanged, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  if (isPhone()) {
    // The phone's label: two lines at most, then an ellipsis.
    label_ = new ElidedLabel({}, TextRole::bodyMedium, 2, this);
    label_->setTextColor(color(AppColors::text));
  } else {
    label_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::text), this);
    label_->setWordWrap(true);
  }
  row->addWidget(label_, 1);
  switch_ = new SwitchWidget(false, std::move(onChanged), this);
  row->addWidget(switch_);
  setMinimumHeight(Theme::kMinTouchTarget);
}

// label_ holds one of two kinds of label, depending on the layout at construction. The elided one
// needs its full text so that it can shorten it itself.
void SwitchOption::setLabel(const QString& text) {
  if (auto* elided = qobject_cast<ElidedLabel*>(label_))
    elided->setFullText(text);
  else
    label_->setText(text);
}

void SwitchOption::setValue(bool value) {
  switch_->setValue(value);
}

CheckboxOption::CheckboxOption(std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  const bool phone = isPhone();
  title_ = new ThemedLabel({}, phone ? TextRole::titleSmall : TextRole::titleMedium, this);
  // Stays hidden until setTitle gets a text that is not empty, so that an option without a group
  // title leaves no gap above it.
  title_->hide();
  column->addWidget(title_);
  auto* face = new QWidget;
  auto* line = new QHBoxLayout(face);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(12)));
  // A click on the box reports the value the box took, while a tap on the row below reports the
  // opposite of value_. Both reach the same callback.
  check_ = new CheckBoxWidget(false,
                              [this](bool value) {
                                if (onChanged_) onChanged_(value);
                              },
                              {.size = phone ? 18.0 : 24.0});
  // One keyboard stop per option: the row, which reports what the box would.
  check_->setFocusPolicy(Qt::NoFocus);
  line->addWidget(check_);
  label_ = new ThemedLabel({}, phone ? TextRole::bodyMedium : TextRole::bodyLarge,
                           color(AppColors::text));
  label_->setWordWrap(true);
  line->addWidget(label_, 1);
  row_ = new InkwellWidget(
      face,
      [this] {
        // Only reports the wish: value_ changes when the owner calls setValue. If value_ is false
        // this sends true, and a second tap before the owner has answered sends true again.
        if (onChanged_) onChanged_(!value_);
      },
      {}, 8, this);
  row_->setObjectName(u"checkboxRow"_s);
  row_->setMinimumHeight(Theme::kMinTouchTarget);
  column->addWidget(row_);
}

void CheckboxOption::setTitle(const QString& groupTitle) {
  title_->setText(groupTitle);
  title_->setVisible(!groupTitle.isEmpty());
}

void CheckboxOption::setLabel(const QString& text) {
  label_->setText(text);
}

// Both must be set together, because the row works out its next value from value_ and not from the
// box.
void CheckboxOption::setValue(bool value) {
  value_ = value;
  check_->setValue(value);
}

ApplyForOption::ApplyForOption(std::function<void(ApplyPrinterForType)> onChanged, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"applyFor"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  std::vector<QString> names;
  for (ApplyPrinterForType type : kApplyFor) names.push_back(applyForText(type));
  group_ = new PrinterChoiceGroup(
      u"applyForChoice"_s, std::move(names),
      [onChanged = std::move(onChanged)](int index) {
        // The bounds keep an index outside the table, such as -1 for no choice, from being read.
        // The 3 is the length of kApplyFor.
        if (onChanged && index >= 0 && index < 3) onChanged(kApplyFor[index]);
      },
      this);
  column->addWidget(group_);
  retranslate();
}

void ApplyForOption::setValue(ApplyPrinterForType type) {
  group_->setChosen(choiceIndex(kApplyFor, type));
}

void ApplyForOption::retranslate() {
  group_->setTitle(kitText("setting.applyFor"));
  // Built in table order, so that the label at an index names the type the callback sends for that
  // index.
  std::vector<QString> labels;
  for (ApplyPrinterForType type : kApplyFor) labels.push_back(getName(type));
  group_->setLabels(labels);
}

// Makes the rows for all bill types once and leaves it to render to show those that fit. The
// station and the choice are copies; edits leave through the two callbacks and take effect here
// when setStation brings them back.
PrinterOptionWidget::PrinterOptionWidget(BillType type, POSPrinterDevice station,
                                         ApplyPrinterForType applyFor,
                                         std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                         std::function<void(ApplyPrinterForType)> onApplyFor,
                                         std::function<void(POSPrinterDevice)> onStation,
                                         QWidget* parent)
    : QWidget(parent),
      type_(type),
      station_(std::move(station)),
      applyFor_(applyFor),
      onApplyFor_(std::move(onApplyFor)),
      onStation_(std::move(onStation)) {
  setObjectName(u"printerOptions"_s);
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  padPrinterPageColumn(column, 16);
  // The object name is the key that render and row() look a row up by, so a row whose name is not
  // in render's table stays hidden. The order of the calls is the order on screen and in
  // shownRows().
  const auto add = [&](QWidget* row, const QString& name) {
    row->setObjectName(name);
    column->addWidget(row);
    rows_.push_back(row);
  };

  stationSwitch_ = new SwitchOption([this](bool on) { onBillTypeStatusChanged(on); }, content_);
  add(stationSwitch_, u"stationSwitch"_s);
  // Ties a row to its setting field in flags_ and to its text key in labelKeys_, so that render
  // and retranslate can handle such rows in a loop. A new option also needs an entry in render's
  // table to be seen.
  const auto addSwitchRow = [&](const char* name, const char* key, bool PosPrinterSetting::*f) {
    SwitchOption* row = addSwitch(QString::fromLatin1(name), f);
    add(row, QString::fromLatin1(name));
    labelKeys_[row] = key;
  };
  const auto addCheckRow = [&](const char* name, const char* key, bool PosPrinterSetting::*f) {
    CheckboxOption* row = addCheckbox(QString::fromLatin1(name), f);
    add(row, QString::fromLatin1(name));
    labelKeys_[row] = key;
    return row;
  };
  addSwitchRow("opt_showLogo", "setting.printerOptionShowLogo", &PosPrinterSetting::showLogo);
  addSwitchRow("opt_autoPrintCustomer", "setting.autoPrintCustomerReceipt",
               &PosPrinterSetting::autoPrintCustomer);
  addSwitchRow("opt_autoPrintShift", "setting.autoPrintAfterCloseShift",
               &PosPrinterSetting::autoPrintShift);
  addSwitchRow("opt_printWithdrawalReceipt", "setting.printerOptionPrintWithdrawalReceipt",
               &PosPrinterSetting::printWithdrawalReceipt);
  addSwitchRow("opt_autoPrintWithdrawal", "setting.printerOptionAutoPrintWithdrawal",
               &PosPrinterSetting::autoPrintWithdrawal);
  addSwitchRow("opt_showPrice", "setting.printerOptionShowPrice", &PosPrinterSetting::showPrice);
  addSwitchRow("opt_separateItems", "setting.printerOptionSeparateItems",
               &PosPrinterSetting::separateItems);
  font_ = new PrinterChoiceGroup(
      u"fontWeightChoice"_s, {u"fontWeight_small"_s, u"fontWeight_medium"_s},
      [this](int index) {
        if (index < 0 || index > 1) return;
        change([index](PosPrinterSetting& s) { s.fontWeight = kFontWeights[index]; });
      },
      content_);
  add(font_, u"opt_fontWeight"_s);
  // Kept in a member because this row also carries the title of the check rows, which retranslate
  // sets.
  printWhenPay_ = addCheckRow("opt_printWhenPay", "setting.printerOptionPrintWhenPay",
                              &PosPrinterSetting::printWhenPay);
  addCheckRow("opt_printWhenMoveTable", "setting.printerOptionPrintWhenMoveTable",
              &PosPrinterSetting::printWhenMoveTable);
  addCheckRow("opt_printWhenCancelItem", "setting.printerOptionPrintWhenCancelItem",
              &PosPrinterSetting::printWhenCancelItem);
  addCheckRow("opt_printPaxCount", "setting.printerOptionPrintPaxCount",
              &PosPrinterSetting::printPaxCount);
  addCheckRow("opt_cutPerItem", "setting.printerOptionCutPerItem", &PosPrinterSetting::cutPerItem);
  addCheckRow("opt_splitComboItem", "setting.printerOptionSplitComboItem",
              &PosPrinterSetting::splitComboItem);
  addCheckRow("opt_beepAlert", "setting.printerOptionBeepAlert", &PosPrinterSetting::beepAlert);
  applyForRow_ =
      new ApplyForOption([this](ApplyPrinterForType t) { onApplyForTypeChanged(t); }, content_);
  add(applyForRow_, u"applyFor"_s);
  // The catalogue is copied here and not moved, because the product selector below needs it too.
  categories_ = scopeCategoriesFor(
      catalogue, station_.setting.applyAllCategories, station_.setting.categoryIds,
      [this](bool all) { change([all](PosPrinterSetting& s) { s.applyAllCategories = all; }); },
      [this](std::vector<QString> ids) {
        // Capturing ids by reference works because change runs the edit before it returns, while
        // ids is still alive.
        change([&ids](PosPrinterSetting& s) { s.categoryIds = std::move(ids); });
      },
      content_);
  add(categories_, u"scopeCategories"_s);
  products_ = scopeProductsFor(
      catalogue, station_.setting.productIds,
      [this](std::vector<QString> ids) {
        change([&ids](PosPrinterSetting& s) { s.productIds = std::move(ids); });
      },
      content_);
  add(products_, u"scopeProducts"_s);
  printOrderStation_ = addCheckRow("opt_allowPrintOrderStation", "setting.allowPrintRelevantItems",
                                   &PosPrinterSetting::allowPrintOrderStation);
  copies_ = new ConsecutiveWidget(
      type_, station_.setting.numberConsecutive,
      [this](PrinterNumberConsecutive counts) {
        change([&counts](PosPrinterSetting& s) { s.numberConsecutive = counts; });
      },
      content_);
  // Added without the helper, which would replace the object name this widget already has. render
  // asks the widget for that name.
  rows_.push_back(copies_);
  column->addWidget(copies_);
  column->addStretch(1);

  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"optionsScroll"_s);
  // Leaves the keyboard stops to the rows inside the scroll area.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setContent(content_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  retranslate();
  render();
}

// One pointer to a member serves both directions: the callback writes the field through it, and
// render reads the same field through flags_ to set the switch.
SwitchOption* PrinterOptionWidget::addSwitch(const QString&, bool PosPrinterSetting::*field) {
  auto* row = new SwitchOption(
      [this, field](bool value) { change([&](PosPrinterSetting& s) { s.*field = value; }); },
      content_);
  flags_[row] = field;
  return row;
}

CheckboxOption* PrinterOptionWidget::addCheckbox(const QString&, bool PosPrinterSetting::*field) {
  auto* row = new CheckboxOption(
      [this, field](bool value) { change([&](PosPrinterSetting& s) { s.*field = value; }); },
      content_);
  flags_[row] = field;
  return row;
}

// Replaces both parts at once, since which selectors are shown depends on the choice as well as on
// the station.
void PrinterOptionWidget::setStation(POSPrinterDevice station, ApplyPrinterForType applyFor) {
  station_ = std::move(station);
  applyFor_ = applyFor;
  render();
}

// Gives null when no row has the name.
QWidget* PrinterOptionWidget::row(const QString& name) const {
  for (QWidget* w : rows_)
    if (w->objectName() == name) return w;
  return nullptr;
}

// Asks isHidden and not isVisible: a row counts as shown if it was not hidden itself, even while
// the page around it is not on screen yet.
QStringList PrinterOptionWidget::shownRows() const {
  QStringList names;
  for (QWidget* w : rows_)
    if (!w->isHidden()) names << w->objectName();
  return names;
}

// Shows the rows that fit the bill type and fills in their values. When the station does not print
// this bill type, only the station switch remains, so that it can be turned on again.
void PrinterOptionWidget::render() {
  const PosPrinterSetting& s = station_.setting;
  const bool on = station_.hasBillType(type_);
  const bool ticket = on && isTicketType(type_);
  // These options belong to the kitchen ticket and are dropped in label mode, even when the bill
  // type is on.
  const bool kitchenOnly = on && type_ == BillType::food_service_counter_receipt &&
                           station_.mode != DevicePrinterMode::label;
  // For a customer receipt that is on, this leaves four rows: the station switch, the logo, the
  // automatic print and the copies. For a ticket, the choice "both" passes the two scope tests and
  // shows both selectors, while "category" or "product" shows just one.
  const std::map<QString, bool> shown = {
      {u"stationSwitch"_s, true},
      {u"opt_showLogo"_s, on && type_ == BillType::customer_receipt},
      {u"opt_autoPrintCustomer"_s, on && type_ == BillType::customer_receipt},
      {u"opt_autoPrintShift"_s, on && type_ == BillType::shift_receipt},
      {u"opt_printWithdrawalReceipt"_s, on && type_ == BillType::shift_receipt},
      {u"opt_autoPrintWithdrawal"_s, on && type_ == BillType::shift_receipt},
      {u"opt_showPrice"_s, ticket},
      {u"opt_separateItems"_s, ticket},
      {u"opt_fontWeight"_s, ticket},
      {u"opt_printWhenPay"_s, ticket},
      {u"opt_printWhenMoveTable"_s, kitchenOnly},
      {u"opt_printWhenCancelItem"_s, kitchenOnly},
      {u"opt_printPaxCount"_s, kitchenOnly},
      {u"opt_cutPerItem"_s, kitchenOnly},
      {u"opt_splitComboItem"_s, kitchenOnly},
      {u"opt_beepAlert"_s, ticket},
      {u"applyFor"_s, ticket},
      {u"scopeCategories"_s, ticket && applyFor_ != ApplyPrinterForType::product},
      {u"scopeProducts"_s, ticket && applyFor_ != ApplyPrinterForType::category},
      {u"opt_allowPrintOrderStation"_s, ticket},
      {copies_->objectName(), on},
  };
  for (QWidget* w : rows_) {
    const auto found = shown.find(w->objectName());
    w->setVisible(found != shown.end() && found->second);
  }
  stationSwitch_->setValue(on);
  // Hidden rows are set as well, so they hold the right value when a later change shows them.
  for (const auto& [widget, field] : flags_) {
    if (auto* sw = qobject_cast<SwitchOption*>(widget))
      sw->setValue(s.*field);
    else if (auto* check = qobject_cast<CheckboxOption*>(widget))
      check->setValue(s.*field);
  }
  font_->setChosen(choiceIndex(kFontWeights, s.fontWeight));
  applyForRow_->setValue(applyFor_);
  categories_->setValue(s.applyAllCategories, s.categoryIds);
  products_->setValue(s.productIds);
  copies_->setCounts(s.numberConsecutive);
}

// Edits a copy and sends it out, leaving station_ as it was. The rows show the edit once the owner
// has called setStation, so an owner that drops the copy also drops the edit.
void PrinterOptionWidget::change(const std::function<void(PosPrinterSetting&)>& edit) {
  POSPrinterDevice next = station_;
  edit(next.setting);
  if (onStation_) onStation_(std::move(next));
}

// Takes the bill type into the station's list or out of it. The setting is not touched, so the
// options of a type that was turned off are still there when it is turned on again.
void PrinterOptionWidget::onBillTypeStatusChanged(bool on) {
  POSPrinterDevice next = station_;
  next.billTypes = withBillType(station_.billTypes, type_, on);
  if (onStation_) onStation_(std::move(next));
}

void PrinterOptionWidget::onApplyForTypeChanged(ApplyPrinterForType type) {
  // The setting as this list was given it: the callback below may hand a new one already.
  const POSPrinterDevice given = station_;
  // The choice goes out before the station. The owner passes its current choice along with the
  // station it hands back, so the reverse order would redraw once with the old choice.
  if (onApplyFor_) onApplyFor_(type);
  // With both scopes wanted nothing in the setting has to give way, so the new choice alone is
  // enough to show the second selector.
  if (type == ApplyPrinterForType::both) return;
  POSPrinterDevice next = given;
  next.setting = withApplyFor(given.setting, type);
  if (onStation_) onStation_(std::move(next));
}

void PrinterOptionWidget::retranslate() {
  // Set apart from the loop below because its text needs the name of the bill type filled in.
  stationSwitch_->setLabel(t()[u"setting.printerEnabledFor"_s]({{u"value"_s, getName(type_)}}));
  for (const auto& [widget, key] : labelKeys_) {
    if (auto* sw = qobject_cast<SwitchOption*>(widget))
      sw->setLabel(kitText(key));
    else if (auto* check = qobject_cast<CheckboxOption*>(widget))
      check->setLabel(kitText(key));
  }
  printWhenPay_->setTitle(kitText("setting.printerOptionAutoPrint"));
  font_->setTitle(kitText("setting.printerOptionFontWeight"));
  font_->setLabels({getName(DeviceFontWeight::small), getName(DeviceFontWeight::medium)});
  applyForRow_->retranslate();
  categories_->retranslate();
  products_->retranslate();
  copies_->retranslate();
}

// A plain QWidget gets no retranslate call from ScreenBase, so it listens for the language change
// itself.
void PrinterOptionWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Works on its own copy of the station. Edits stay in device_ until the confirm button is pressed,
// so going back leaves the cubit as it was. applyFor_ is derived from device_, which therefore has
// to be declared before it in the class.
EditPrinterDeviceOptionView::EditPrinterDeviceOptionView(
    std::shared_ptr<CreatePrinterDeviceCubit> cubit, BillType type,
    std::shared_ptr<PrinterScopeCatalogue> catalogue, QWidget* parent)
    : ScreenBase(parent),
      cubit_(std::move(cubit)),
      type_(type),
      device_(cubit_->device()),
      applyFor_(deriveApplyFor(device_.setting)) {
  auto* outer = printerPageOuter(this, u"editPrinterDeviceOptionView"_s);
  appBar_ = new SimpleAppBarWidget({}, {.onBack = [this] { Navigator::popOf(this); }}, this);
  outer->addWidget(appBar_);
  options_ = new PrinterOptionWidget(
      type_, device_, applyFor_, std::move(catalogue),
      [this](ApplyPrinterForType t) {
        // Both callbacks store the new part and hand the pair back to the option list, which
        // redraws from it. They use options_, which is assigned only when the list's constructor
        // has returned, so they must not be called from within it.
        applyFor_ = t;
        options_->setStation(device_, applyFor_);
      },
      [this](POSPrinterDevice station) {
        device_ = std::move(station);
        options_->setStation(device_, applyFor_);
      },
      this);
  outer->addWidget(options_, 1);
  auto* buttons = new QHBoxLayout;
  const int pad = printerPagePad();
  buttons->setContentsMargins(pad, Scale::px(Scale::h(12)), pad, pad);
  complete_ = new ButtonContainer(QString(), [this] { onConfirm(); });
  complete_->setObjectName(u"optionsComplete"_s);
  buttons->addWidget(complete_, 1);
  outer->addLayout(buttons);
  retranslate();
}

// Checks the scope against the choice before anything is stored. A refusal shows its message and
// leaves the page open with the edits in place; otherwise the whole working copy replaces the
// cubit's station and the page closes.
void EditPrinterDeviceOptionView::onConfirm() {
  auto checked = checkScope(device_.setting, applyFor_);
  if (const auto* refusal = std::get_if<ScopeRefusal>(&checked)) {
    ToastContainer::showError(this, kitText(refusal->messageKey), kitText("common.notification"));
    return;
  }
  // The setting the check returns is stored, not the one that went in. The refusal was ruled out
  // above, so the variant holds a setting here.
  device_.setting = std::get<PosPrinterSetting>(std::move(checked));
  cubit_->updateDeviceInfo(device_);
  Navigator::popOf(this);
}

void EditPrinterDeviceOptionView::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.createPrinterOptions"));
  complete_->label()->setText(kitText("setting.printerCreateConfirm"));
}

// Builds a check for one side of a label; no value returned means the text is accepted. Both
// limits are allowed themselves: with a maximum of 100, "100" passes and "101" gets the at-most
// message. Text that is not a whole number gets the required message before the limits are looked
// at.
std::function<std::optional<QString>(const QString&)> labelSizeValidator(std::int64_t maximum) {
  return [maximum](const QString& text) -> std::optional<QString> {
    const std::optional<std::int64_t> value = parseWholeNumber(text);
    if (!value) return kitText("setting.labelSizeRequired");
    if (*value < CreatePrinterDeviceCubit::kMinLabelSide)
      return t()[u"setting.labelSizeAtLeast"_s](
          {{u"value"_s, static_cast<int>(CreatePrinterDeviceCubit::kMinLabelSide)}});
    if (*value > maximum)
      return t()[u"setting.labelSizeAtMost"_s]({{u"value"_s, static_cast<int>(maximum)}});
    return std::nullopt;
  };
}

// The number fields take their starting values from the setting here, while the resolution is set
// by the setSetting call at the end.
LabelSettingWidget::LabelSettingWidget(PosPrinterSetting setting,
                                       std::function<void(PosPrinterSetting)> onChanged,
                                       QWidget* parent)
    : QWidget(parent), setting_(std::move(setting)), onChanged_(std::move(onChanged)) {
  setObjectName(u"labelSetting"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  title_ = new ThemedLabel({}, isPhone() ? TextRole::titleSmall : TextRole::titleMedium, this);
  column->addWidget(title_);
  auto* sizes = new QHBoxLayout;
  sizes->setSpacing(Scale::px(Scale::w(16)));
  // A phone shows no message under the sizes; the editor's check still refuses them on save.
  const auto sizeRule = [](std::int64_t maximum) {
    return isPhone() ? NumberFieldValidator{} : labelSizeValidator(maximum);
  };
  width_ = new NumberFieldWidget(
      u"50"_s, setting_.paperWidth,
      [this](std::int64_t n) { report([n](PosPrinterSetting& s) { s.paperWidth = n; }); },
      sizeRule(CreatePrinterDeviceCubit::kMaxLabelWidth), this);
  width_->setObjectName(u"labelWidth"_s);
  sizes->addWidget(width_, 1, Qt::AlignTop);
  height_ = new NumberFieldWidget(
      u"30"_s, setting_.paperHeight,
      [this](std::int64_t n) { report([n](PosPrinterSetting& s) { s.paperHeight = n; }); },
      sizeRule(CreatePrinterDeviceCubit::kMaxLabelHeight), this);
  height_->setObjectName(u"labelHeight"_s);
  sizes->addWidget(height_, 1, Qt::AlignTop);
  column->addLayout(sizes);
  dpi_ = new PrinterChoiceGroup(
      u"dpiChoice"_s, {u"dpi_dpi200"_s, u"dpi_dpi300"_s, u"dpi_dpi600"_s},
      [this](int index) {
        // The three choices match kDpis: index 0 is 200, 1 is 300 and 2 is 600. An index outside
        // the table is ignored.
        if (index < 0 || index > 2) return;
        report([index](PosPrinterSetting& s) { s.dpi = kDpis[index]; });
      },
      this);
  column->addWidget(dpi_);
  retranslate();
  setSetting(setting_);
}

// Takes over the whole setting but redraws only the resolution. The two number fields keep the
// text that is in them.
void LabelSettingWidget::setSetting(PosPrinterSetting setting) {
  setting_ = std::move(setting);
  dpi_->setChosen(choiceIndex(kDpis, setting_.dpi));
}

// Starts from the last setting handed in, so an edit keeps the other fields. If the width was
// changed to 60 and the owner passed that back, a later change of the height sends 60 along with
// it.
void LabelSettingWidget::report(const std::function<void(PosPrinterSetting&)>& edit) {
  PosPrinterSetting next = setting_;
  edit(next);
  if (onChanged_) onChanged_(std::move(next));
}

void LabelSettingWidget::retranslate() {
  title_->setText(kitText("setting.printerLabelPaperSize"));
  dpi_->setTitle(kitText("setting.dpi"));
  // Plain numbers that need no translation, in the order of kDpis.
  dpi_->setLabels({u"200"_s, u"300"_s, u"600"_s});
}

// The label counterpart of PrinterOptionWidget, with the same round trip through the callbacks and
// setStation. It has no station switch and no bill type, so its rows are fixed apart from the
// scope selector.
PrinterOptionLabelWidget::PrinterOptionLabelWidget(
    POSPrinterDevice station, ApplyPrinterForType applyFor,
    std::shared_ptr<PrinterScopeCatalogue> catalogue,
    std::function<void(ApplyPrinterForType)> onApplyFor,
    std::function<void(POSPrinterDevice)> onStation, QWidget* parent)
    : QWidget(parent),
      station_(std::move(station)),
      applyFor_(applyFor),
      onApplyFor_(std::move(onApplyFor)),
      onStation_(std::move(onStation)) {
  setObjectName(u"printerOptionLabel"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(16)));
  title_ = new ThemedLabel({}, isPhone() ? TextRole::titleSmall : TextRole::titleMedium, this);
  title_->setObjectName(u"labelOptionsTitle"_s);
  column->addWidget(title_);
  sizes_ = new LabelSettingWidget(
      station_.setting,
      [this](PosPrinterSetting next) {
        // The size block knows only the setting, so its result is put into a copy of the station
        // before it is sent on.
        POSPrinterDevice s = station_;
        s.setting = std::move(next);
        if (onStation_) onStation_(std::move(s));
      },
      this);
  column->addWidget(sizes_);
  printWhenPay_ = new CheckboxOption(
      [this](bool on) { change([on](PosPrinterSetting& s) { s.printWhenPay = on; }); }, this);
  printWhenPay_->setObjectName(u"opt_printWhenPay"_s);
  column->addWidget(printWhenPay_);
  applyForRow_ =
      new ApplyForOption([this](ApplyPrinterForType t) { onApplyForTypeChanged(t); }, this);
  column->addWidget(applyForRow_);
  categories_ = scopeCategoriesFor(
      catalogue, station_.setting.applyAllCategories, station_.setting.categoryIds,
      [this](bool all) { change([all](PosPrinterSetting& s) { s.applyAllCategories = all; }); },
      [this](std::vector<QString> ids) {
        change([&ids](PosPrinterSetting& s) { s.categoryIds = std::move(ids); });
      },
      this);
  column->addWidget(categories_);
  products_ = scopeProductsFor(
      catalogue, station_.setting.productIds,
      [this](std::vector<QString> ids) {
        change([&ids](PosPrinterSetting& s) { s.productIds = std::move(ids); });
      },
      this);
  column->addWidget(products_);
  // A label station's copies are its kitchen ticket's count.
  copies_ = new ConsecutiveWidget(
      BillType::food_service_counter_receipt, station_.setting.numberConsecutive,
      [this](PrinterNumberConsecutive counts) {
        change([&counts](PosPrinterSetting& s) { s.numberConsecutive = counts; });
      },
      this);
  column->addWidget(copies_);
  retranslate();
  render();
}

void PrinterOptionLabelWidget::setStation(POSPrinterDevice station, ApplyPrinterForType applyFor) {
  station_ = std::move(station);
  applyFor_ = applyFor;
  render();
}

void PrinterOptionLabelWidget::render() {
  const PosPrinterSetting& s = station_.setting;
  sizes_->setSetting(s);
  printWhenPay_->setValue(s.printWhenPay);
  applyForRow_->setValue(applyFor_);
  // Just one selector is visible at a time: products for the choice "product", and categories for
  // the other two, "both" included. Both are filled in either way, so switching shows current
  // values.
  const bool product = applyFor_ == ApplyPrinterForType::product;
  products_->setVisible(product);
  categories_->setVisible(!product);
  categories_->setValue(s.applyAllCategories, s.categoryIds);
  products_->setValue(s.productIds);
  copies_->setCounts(s.numberConsecutive);
}

// Sends out an edited copy; station_ itself waits for setStation.
void PrinterOptionLabelWidget::change(const std::function<void(PosPrinterSetting&)>& edit) {
  POSPrinterDevice next = station_;
  edit(next.setting);
  if (onStation_) onStation_(std::move(next));
}

void PrinterOptionLabelWidget::onApplyForTypeChanged(ApplyPrinterForType type) {
  // Copied first, because the choice callback can lead to setStation, which replaces station_. The
  // choice must also go out before the station: the owner brings the scope in line with its stored
  // choice, and with the old one it would work on the wrong scope.
  const POSPrinterDevice given = station_;
  if (onApplyFor_) onApplyFor_(type);
  POSPrinterDevice next = given;
  // Unlike the bill type page, this adjusts and sends the setting for every choice, "both"
  // included.
  next.setting = withLabelApplyFor(given.setting, type);
  if (onStation_) onStation_(std::move(next));
}

void PrinterOptionLabelWidget::retranslate() {
  title_->setText(kitText("setting.printerTitleOptions"));
  sizes_->retranslate();
  printWhenPay_->setTitle(kitText("setting.printerOptionAutoPrint"));
  printWhenPay_->setLabel(kitText("setting.printerOptionPrintWhenPay"));
  applyForRow_->retranslate();
  categories_->retranslate();
  products_->retranslate();
  copies_->retranslate();
}

// Handles the language change here, since the base is a plain QWidget.
void PrinterOptionLabelWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Embeds the label options without a working copy: the cubit's station is the one being edited.
// Only the choice is kept here, derived once from the setting at the start and then changed by the
// user.
EditDeviceOptionByLabelWidget::EditDeviceOptionByLabelWidget(
    std::shared_ptr<CreatePrinterDeviceCubit> cubit,
    std::shared_ptr<PrinterScopeCatalogue> catalogue, QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      applyFor_(deriveLabelApplyFor(cubit_->device().setting)) {
  setObjectName(u"editDeviceOptionByLabel"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  options_ = new PrinterOptionLabelWidget(
      cubit_->device(), applyFor_, std::move(catalogue),
      [this](ApplyPrinterForType t) {
        // Stored before the redraw and before the station that follows, because onConfirm reads
        // applyFor_ to bring the scope in line.
        applyFor_ = t;
        options_->setStation(cubit_->device(), applyFor_);
      },
      [this](POSPrinterDevice station) { onConfirm(std::move(station)); }, this);
  column->addWidget(options_);
  // Closes the loop: an edit goes to the cubit through onConfirm, and the new state brings the
  // station back to the rows. Changes to the station made elsewhere through the cubit arrive by
  // the same way.
  bindState(this, *cubit_, [this](const CreatePrinterDeviceState& state) {
    options_->setStation(state.device, applyFor_);
  });
}

void EditDeviceOptionByLabelWidget::onConfirm(POSPrinterDevice station) {
  // Written at once, without a check: the editor's own check guards the save.
  station.setting = normaliseLabelScope(station.setting, applyFor_);
  cubit_->updateDeviceInfo(std::move(station));
}

}  // namespace zelmora
