/*
 * Builds the editor of one counted line and turns each accepted edit into a new working copy that
 * goes out through onChanged. The constructor lays out the widgets, setupData fills them from the
 * parent's line, and the text signal is connected only after that. Typed text then runs through
 * the debouncer to applyTyped and onChangeActualQuantity, while a chosen unit runs through
 * onChangeMeasureUnit. Both paths replace data_, call rebuild to refresh the stock and difference
 * texts, and report last, so the parent receives the state the editor already shows. selectedUnit_
 * follows the unit code in data_ and must be set before buildUnitSelect, which reads it.
 */
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/decimal_text_input_formatter.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

constexpr QRgb kStockGreen = 0xFF1F6E3A;
constexpr QRgb kDifferenceRed = 0xFFC62828;

// The plain text of a quantity with at most two decimals, as it can be edited back.
QString editableQuantity(double value) {
  std::string text = fixedHalfAway(value, 2);
  // Zeros are cut only behind a point: "12.50" becomes "12.5" and "3.00" becomes "3", while a text
  // like "100" would lose real digits.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return QString::fromStdString(text);
}

// The result points into `measures`, so it is valid only while that vector is unchanged. The first
// match wins, and a measure without a code matches nothing.
const IngredientRecipeMeasureDetailModel* measureOf(
    const std::vector<IngredientRecipeMeasureDetailModel>& measures, const QString& code) {
  for (const auto& m : measures)
    if (m.measureUnitCode == code) return &m;
  return nullptr;
}

// Accepts a null measure, so a unit that was not found is still named by its code.
QString unitNameOf(const IngredientRecipeMeasureDetailModel* m, const QString& code) {
  if (m && m->measureUnit && m->measureUnit->name) return *m->measureUnit->name;
  return code;
}

// `into` has to be a box layout, because the cast below is unchecked.
ThemedLabel* fieldLabel(const QString& icon, const QString& text, QLayout* into) {
  auto* row = new QHBoxLayout;
  row->setSpacing(qRound(4_w));
  SvgIcon::Options options;
  options.width = options.height = 16;
  options.tint = color(AppColors::secondaryText);
  row->addWidget(new SvgIcon(icon, options));
  auto* label = new ThemedLabel(text, TextRole::bodySmall, color(AppColors::secondaryText));
  row->addWidget(label, 1);
  static_cast<QBoxLayout*>(into)->addLayout(row);
  return label;
}

}  // namespace

// Members are initialised in their declared order, so options_ is already filled when debouncer_
// reads its timers. The parameter is moved from by then; the body must use options_.
IngredientItemModifierWidget::IngredientItemModifierWidget(IngredientItemModifierOptions options,
                                                           QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      debouncer_(options_.timers),
      text_(new DecimalTextInputFormatter(2, QString(), this)) {
  setObjectName(u"ingredientItemModifier"_s);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"QWidget#ingredientItemModifier { background: %1; border-radius: 12px; }"_s.arg(
      color(AppColors::fieldFill).name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(qRound(12_w), qRound(12_w), qRound(12_w), qRound(12_w));
  column->setSpacing(qRound(8_w));

  auto* top = new QHBoxLayout;
  top->setSpacing(qRound(10_w));
  SvgIcon::Options mark;
  mark.width = mark.height = 32;
  mark.tint = color(AppColors::primary);
  top->addWidget(new SvgIcon(u"assets/icons/ic_inventory_material.svg"_s, mark), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(qRound(2_w));
  auto* name = new ThemedLabel(options_.line.name, TextRole::titleSmall);
  name->setObjectName(u"ingredientName"_s);
  name->setWordWrap(true);
  // Room for two lines of text plus 2 pixels, so a long name wraps once and cannot push the fields
  // further down.
  name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
  names->addWidget(name);
  if (options_.line.sku && !options_.line.sku->isEmpty()) {
    auto* sku =
        new ThemedLabel(*options_.line.sku, TextRole::bodySmall, color(AppColors::secondaryText));
    sku->setObjectName(u"ingredientSku"_s);
    names->addWidget(sku);
  }
  top->addLayout(names, 1);
  stock_ = new ThemedLabel(QString(), TextRole::labelMedium, color(kStockGreen));
  stock_->setObjectName(u"ingredientStock"_s);
  top->addWidget(stock_, 0, Qt::AlignTop);
  SvgIcon::Options bin;
  bin.width = bin.height = 20;
  bin.tint = color(AppColors::destructive);
  ButtonOptions removeOptions;
  removeOptions.compact = true;
  removeOptions.width = removeOptions.height = 36;
  removeOptions.background = Qt::transparent;
  // The click is only passed on: data_ stays as it is and taking the line away is left to the
  // owner.
  remove_ = new ButtonContainer(
      new SvgIcon(u"assets/icons/ic_delete.svg"_s, bin),
      [this] {
        if (options_.onRemove) options_.onRemove();
      },
      removeOptions);
  remove_->setObjectName(u"ingredientRemove"_s);
  remove_->setAccessibleName(t().common().delete_());
  top->addWidget(remove_, 0, Qt::AlignTop);
  column->addLayout(top);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: #D3D6D9;"_s);
  column->addWidget(divider);

  auto* fields = new QHBoxLayout;
  fields->setSpacing(qRound(12_w));
  auto* unitColumn = new QVBoxLayout;
  fieldLabel(u"assets/icons/ic_inventory_unit.svg"_s, t().inventory().measureUnit(), unitColumn);
  // A fixed holder for the unit select: buildUnitSelect replaces the select inside it, and the
  // column around it keeps its order.
  unitSlot_ = new QWidget;
  auto* slot = new QVBoxLayout(unitSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  unitColumn->addWidget(unitSlot_);
  fields->addLayout(unitColumn, 1);
  auto* actualColumn = new QVBoxLayout;
  fieldLabel(u"assets/icons/ic_inventory_stock.svg"_s, t().inventory().enterActualQuantity(),
             actualColumn);
  CustomTextFormFieldOptions field;
  field.controller = text_;
  field.hintText = u"0"_s;
  field.fillColor = color(AppColors::surface);
  field.validator = [](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return t().inventory().pleaseEnterValue();
    return std::nullopt;
  };
  actual_ = new CustomTextFormField(field);
  actual_->setObjectName(u"actualQuantity"_s);
  actual_->input()->setAlignment(Qt::AlignCenter);
  actual_->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  KeypadKeys::selectsWhenFocused(actual_->input());
  // Digits and one point only: anything else could never be read as a quantity.
  actual_->input()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(u"^[0-9]*\\.?[0-9]*$"_s), actual_));
  // Lets eventFilter see the field lose its focus, which is what applies a typed quantity early.
  actual_->input()->installEventFilter(this);
  actualColumn->addWidget(actual_);
  fields->addLayout(actualColumn, 2);
  column->addLayout(fields);

  difference_ = new ThemedLabel(QString(), TextRole::labelMedium, color(kDifferenceRed));
  difference_->setObjectName(u"ingredientDifference"_s);
  difference_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(difference_);

  // Has to run before the connect below. Otherwise filling in the initial text would count as
  // typing and report a change nobody made.
  setupData();
  connect(text_, &TextController::changed, this, [this] {
    // Each change of the text restarts the wait under the same key: keys at 0, 100 and 250 ms give
    // one applyTyped at 550 ms.
    debouncer_.debounce(debounceKey(), std::chrono::milliseconds(kTypingWaitMs),
                        [this] { applyTyped(); });
  });
}

IngredientItemModifierWidget::~IngredientItemModifierWidget() = default;

// Depends only on the ingredient id, which no edit here replaces, so cancel and isPending find the
// wait that debounce started.
QString IngredientItemModifierWidget::debounceKey() const {
  return u"actual-quantity-change-for-"_s + data_.ingredientId;
}

// Edits go to data_ and leave options_.line as the parent gave it. A line without an actual
// quantity gets an empty field, not "0", so uncounted and counted as zero stay distinct.
void IngredientItemModifierWidget::setupData() {
  data_ = options_.line;
  // The full value, which can be edited back (the chips keep the compact form).
  text_->setText(data_.actualQty ? editableQuantity(*data_.actualQty) : QString());
  selectedUnit_ = data_.measureUnitCode;
  buildUnitSelect();
  rebuild();
}

// Replaces the whole select instead of updating it. This can run inside the old select's own
// onChanged, so the old one is hidden at once but destroyed later by the event loop; a direct
// delete would destroy an object whose callback is still running.
void IngredientItemModifierWidget::buildUnitSelect() {
  if (unit_) {
    unit_->hide();
    unit_->deleteLater();
  }
  SelectBottomSheetOptions select;
  select.hintText = t().inventory().measureUnit();
  for (const auto& m : data_.recipeMeasures)
    select.options.push_back({m.measureUnit ? m.measureUnit->name.value_or(QString()) : QString(),
                              m.measureUnitCode.value_or(QString())});
  select.value = selectedUnit_;
  select.onChanged = [this](const QVariant& value) {
    // An invalid variant carries no unit code and leaves the line unchanged.
    if (value.isValid()) onChangeMeasureUnit(value.toString());
  };
  unit_ = new SelectBottomSheetWidget(std::move(select));
  unit_->setObjectName(u"measureUnit"_s);
  unitSlot_->layout()->addWidget(unit_);
  // A new widget joins the end of the focus chain, so the step from unit to quantity has to be set
  // again after every replacement.
  if (actual_) QWidget::setTabOrder(unit_->field(), actual_->input());
}

void IngredientItemModifierWidget::rebuild() {
  stock_->setText(u"▣ "_s + formatNumber(data_.inStockQty));
  // Tests for presence, not for a value above zero: stock 10 with a counted 0 shows -10, while no
  // count hides the line. The sign is actual minus stock, so 8 against 10 shows -2.
  const bool differs = data_.actualQty && *data_.actualQty != data_.inStockQty;
  difference_->setVisible(differs);
  if (differs)
    difference_->setText(u"⇅ "_s + t().inventory().differenceValue() + u' ' +
                         formatNumber(*data_.actualQty - data_.inStockQty));
}

// Leaves the text field alone, so applying a value does not disturb what the user is typing.
void IngredientItemModifierWidget::onChangeActualQuantity(double value) {
  data_ = data_.copyWith({.actualQty = value});
  rebuild();
  if (options_.onChanged) options_.onChanged(data_);
}

// Switches the unit and converts only the in-stock quantity; the actual quantity keeps its number.
// `measures`, `chosen` and `current` refer into data_, so they must not be used once data_ is
// assigned.
bool IngredientItemModifierWidget::onChangeMeasureUnit(const QString& code) {
  const auto& measures = data_.recipeMeasures;
  // With the same code, or fewer than two measures, there is nothing to convert: the code is
  // stored and the stock stays, but the change is still reported.
  if (code != selectedUnit_ && measures.size() >= 2) {
    const auto* chosen = measureOf(measures, code);
    const auto* current = measureOf(measures, selectedUnit_);
    const double next = chosen ? chosen->ratio.value_or(0) : 0;
    const double now = current ? current->ratio.value_or(0) : 0;
    // An unknown unit or a missing ratio counts as 0 and is refused here, which also keeps `now`
    // from being a zero divisor. The negated tests catch NaN too. If both ratios fail, the message
    // names the current unit.
    if (!(next > 0) || !(now > 0)) {
      const QString missing =
          !(now > 0) ? unitNameOf(current, selectedUnit_) : unitNameOf(chosen, code);
      ToastContainer::showError(this, t().inventory().invMeasureUnitNoRatio({.unit = missing}));
      buildUnitSelect();  // the select shows the unit kept
      return false;
    }
    // Stock 10 with a current ratio of 2 and a chosen ratio of 6 becomes 10 * 6 / 2 = 30.
    data_ = data_.copyWith({.inStockQty = data_.inStockQty * next / now, .measureUnitCode = code});
  } else {
    data_ = data_.copyWith({.measureUnitCode = code});
  }
  selectedUnit_ = code;
  buildUnitSelect();
  rebuild();
  if (options_.onChanged) options_.onChanged(data_);
  return true;
}

// Cancels the wait first, so a call from flush is not followed by a second report when the timer
// would have fired. Text that does not parse leaves data_ at its last quantity and reports
// nothing.
void IngredientItemModifierWidget::applyTyped() {
  debouncer_.cancel(debounceKey());
  const std::optional<double> value = tryParseDouble(text_->text().toStdString());
  if (!value) return;
  onChangeActualQuantity(*value);
  actual_->validate();
}

void IngredientItemModifierWidget::flush() {
  // Without the pending test, every loss of focus would report the line again, even with nothing
  // typed.
  if (debouncer_.isPending(debounceKey())) applyTyped();
}

bool IngredientItemModifierWidget::validate() {
  return actual_->validate();
}

bool IngredientItemModifierWidget::eventFilter(QObject* watched, QEvent* event) {
  // Only watches: the event goes on to the field, which still needs it for its own focus handling.
  if (watched == actual_->input() && event->type() == QEvent::FocusOut) flush();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
