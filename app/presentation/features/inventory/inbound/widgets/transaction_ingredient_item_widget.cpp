/*
 * Shows the lines of an inbound request as cards and turns edits in them into bloc events. The
 * column follows the bloc's state and keeps a slot per line, keyed by material id, that holds
 * either a built card or a blank spacer. Spacers become cards when they come into view, when the
 * focus gets near them, or one by one from a zero timer. Data flows down as LineInputs from column
 * to card to form; edits go back as update events from the form and delete events from the swipe
 * pane. The form stores a line it sends before the bloc answers, so it can be ahead of its card
 * for a moment.
 */
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/cart_item_slidable_widget.h"
#include "app/presentation/widgets/sheets/geo_bottom_sheet.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::request_form {

namespace {

// Faces and inks of the cards; the inks hold 4.5:1 on the faces they are drawn on.
constexpr QRgb kLineCardFace = AppColors::background;
constexpr QRgb kLineCardInvalidFace = 0xFFFFF5F5;
constexpr QRgb kLineCardBorder = 0xFFDDE0E3;
constexpr QRgb kLineHighlight = 0x8CD0302F;  // the error red at 55 %
constexpr QRgb kLineOrangeInk = AppColors::destructive;
constexpr QRgb kChipOkFace = 0xFFE7EFE2;     // the success green at 12 % on white
constexpr QRgb kChipShortFace = 0xFFF7E9E2;  // the brand orange at 12 % on white
constexpr QRgb kChipUnknownFace = AppColors::disabled;

constexpr char kLineSwipeGroup[] = "transaction_ingredient_list";

// A face painted in its own colour: a face filled through the palette comes out grey under the
// card's fade, which is a graphics effect.
class LineFace : public QWidget {
 public:
  explicit LineFace(QRgb fill, std::optional<QRgb> outline = std::nullopt)
      : fill_(fill), outline_(outline) {}
  void setFill(QRgb fill) {
    fill_ = fill;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A face without an outline has to ask for no pen, because the painter's own pen would
    // otherwise stroke the path.
    painter.setPen(outline_ ? QPen(color(*outline_), 1) : QPen(Qt::NoPen));
    painter.setBrush(color(fill_));
    const double radius = Scale::r(6);
    // The half-pixel inset keeps a 1-pixel stroke inside the widget: on a face 100 wide the path
    // runs from 0.5 to 99.5 and the stroke covers 0 to 100. Without it the outer half of the
    // outline would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }

 private:
  QRgb fill_;
  std::optional<QRgb> outline_;
};

// A pill in its own colour. Painted rather than given a sheet: a widget with a sheet of its own
// is polished again, with everything in it, at every move of the card it sits in.
class BadgeFace : public QWidget {
 public:
  void setFace(QColor face, int radius) {
    // The card sets its badge's face again at each of its redraws, so an unchanged face returns
    // here without asking for a repaint.
    if (face == face_ && radius == radius_) return;
    face_ = face;
    radius_ = radius;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face_);
    // A radius beyond half a side is cut to that half, which rounds the ends fully: a radius of 9
    // becomes 8 on a face 16 high. On a 28 by 28 face with radius 14 nothing is cut and the result
    // is a circle.
    const double radius = std::min({double(radius_), width() / 2.0, height() / 2.0});
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
  }

 private:
  QColor face_;
  int radius_ = 0;
};

// A missing field or a field without an editor counts as unfocused, so callers may then refill it.
bool lineFieldHasFocus(const CustomTextFormField* field) {
  const QWidget* editor = field ? field->editor() : nullptr;
  return editor && editor->hasFocus();
}

}  // namespace

// Tests whether a value is set, not what it is: a quantity of 0 is present and does not make the
// line invalid. An empty result is what lineLook takes as a valid line, and the order of the names
// here is their order in the card's banner.
QStringList missingRequiredFields(const TransactionItemModel& line) {
  QStringList names;
  if (!line.ingredientId) names << t().inventory().invInboundMaterial();
  if (!line.measureUnitCode) names << t().inventory().invActionsChangeMeasureUnit();
  if (!line.ratio) names << u"Ratio"_s;
  if (!line.requestQuantity) names << t().common().quantity();
  if (!line.unitCost) names << t().inventory().invStockUnitCost();
  return names;
}

// The order of the tests matters. Without a warehouse source stock plays no part, and without a
// record `sufficient` says nothing of use, since lineLook then compares the request with a stock
// of 0.
StockChip stockChipOf(bool isFormWarehouse, bool hasStock, bool sufficient) {
  if (!isFormWarehouse) return StockChip::none;
  if (!hasStock) return StockChip::noRecord;
  return sufficient ? StockChip::ok : StockChip::shortOfStock;
}

// A short stock and a missing record share one text; the card's redraw() tells them apart by
// colour, orange for the first and grey for the second. The return after the switch covers a value
// outside the enum.
QString stockChipText(StockChip chip) {
  switch (chip) {
    case StockChip::none:
      return {};
    case StockChip::ok:
      return u"OK"_s;
    case StockChip::shortOfStock:
    case StockChip::noRecord:
      return t().inventory().invStockInStock();
  }
  return {};
}

// Derives everything a card shows about validity and stock, for both the card and its form. A
// missing record counts as a stock of 0 and an unset quantity as a request of 0. For a warehouse
// line that compareStockQty finds insufficient, a record gives highlight, outline and the
// shortOfStock chip; without a record the quantity is still outlined and the chip is noRecord, but
// the card is highlighted only if a required field is missing too.
LineLook lineLook(const TransactionItemModel& line, const IngredientTransactionModel* stock,
                  bool isFormWarehouse) {
  LineLook look;
  look.hasStock = stock != nullptr;
  const double available = stock ? stock->inStockQty : 0;
  look.sufficient = InventoryUtil::compareStockQty(available, line.requestQuantity.value_or(0));
  look.invalid = !missingRequiredFields(line).isEmpty();
  look.highlighted = look.invalid || (isFormWarehouse && look.hasStock && !look.sufficient);
  look.outlined = isFormWarehouse && !look.sufficient;
  look.chip = stockChipOf(isFormWarehouse, look.hasStock, look.sufficient);
  return look;
}

// Keeps the longest start of the text that reads as digits, at most one dot, then digits. "12.5.3"
// gives "12.5", "1,5" gives "1", ".5" stays whole and "abc" gives an empty string. The pattern can
// match nothing, so captured(0) is valid for whatever text comes in.
QString quantityPrefix(const QString& text) {
  static const QRegularExpression kLeading(u"^\\d*\\.?\\d*"_s);
  return kLeading.match(text).captured(0);
}

std::optional<double> parseRequestQuantity(const QString& text) {
  if (text.isEmpty() || text != quantityPrefix(text)) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return InventoryUtil::transferQuantityFraction(value);
}

// Gives nothing when the quantity or the cost is unset, zero or negative, and the form then hides
// the total line. The unit cost is in cents. The total comes from the raw numbers, not from the
// formatted factors beside it: 2.5 at 350 cents passes 875 to formatCurrency.
std::optional<TotalLineTexts> totalLineTexts(const TransactionItemModel& line) {
  const double quantity = line.requestQuantity.value_or(0);
  const double cents = line.unitCost.value_or(0);
  if (quantity <= 0 || cents <= 0) return std::nullopt;
  return TotalLineTexts{
      .factors = InventoryUtil::formatQty(quantity) + u" × "_s + formatCurrency(cents) + u" = "_s,
      .total = formatCurrency(cents * quantity)};
}

// The first measure with the line's unit code decides: if it has no name the result is null, and
// no later measure is tried. A non-null result therefore has both a measure unit and a name, which
// redraw() relies on when it dereferences them. The pointer leads into `material` and is good only
// as long as that object is unchanged.
const IngredientRecipeMeasureModel* lineMeasure(const TransactionItemModel& line,
                                                const IngredientModel* material) {
  if (!material || !material->recipeMeasures) return nullptr;
  for (const IngredientRecipeMeasureModel& measure : *material->recipeMeasures) {
    if (measure.measureUnitCode != line.measureUnitCode) continue;
    const bool named = measure.measureUnit && measure.measureUnit->name;
    return named ? &measure : nullptr;
  }
  return nullptr;
}

// Cuts an edit back to its quantity prefix and puts the caret after the last kept character: "12x"
// becomes "12" with position 2. Text that already fits is not stored again.
void RequestQuantityController::rewrite() {
  if (!rewritingAnEdit()) return;
  const QString kept = quantityPrefix(text());
  if (kept != text()) store(kept, static_cast<int>(kept.size()));
}

FieldLabel::FieldLabel(const QString& icon, const QString& text, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  row->addWidget(
      new SvgIcon(icon, {.width = 14, .height = 14, .tint = color(AppColors::secondaryLabel)}));
  label_ = new ThemedLabel(text, TextRole::labelMedium, color(AppColors::secondaryLabel));
  row->addWidget(label_, 1);
}

QWidget* badgeFrame(ThemedLabel* label, QColor face, int radius, int inset) {
  auto* frame = new BadgeFace;
  // The face takes its name from the label's, so the label must be named before it is passed in.
  frame->setObjectName(label->objectName() + u"Face"_s);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(inset, inset / 3, inset, inset / 3);
  layout->addWidget(label, 0, Qt::AlignCenter);
  // This has to follow addWidget, which makes the frame the label's parent: setBadgeFace finds the
  // frame through that parent and would do nothing before.
  setBadgeFace(label, face, radius);
  return frame;
}

void setBadgeFace(ThemedLabel* label, QColor face, int radius) {
  // BadgeFace has no Q_OBJECT macro, so qobject_cast cannot tell it apart and dynamic_cast is
  // used. A label that sits in some other parent, or in none, is left alone.
  if (auto* frame = dynamic_cast<BadgeFace*>(label->parentWidget())) frame->setFace(face, radius);
}

EmptyState::EmptyState(QWidget* parent) : QWidget(parent) {
  setObjectName(u"requestLinesEmpty"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->addWidget(new SvgIcon(u"assets/icons/ic_inventory.svg"_s,
                                {.width = 40, .height = 40, .tint = color(AppColors::outline)}),
                    0, Qt::AlignHCenter);
  auto* text = new ThemedLabel(t().inventory().invActionsAddMaterial(), TextRole::bodyMedium,
                               color(AppColors::secondaryText));
  text->setObjectName(u"requestLinesEmptyText"_s);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
}

void EmptyState::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color(kLineCardBorder), 1));
  painter.setBrush(color(kLineCardFace));
  const double radius = Scale::r(12);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- the form ----

TransactionIngredientFormWidget::TransactionIngredientFormWidget(
    std::shared_ptr<RequestInboundEditBloc> bloc, const LineInputs& inputs, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), inputs_(inputs) {
  // The currency chooses how the cost is written further down: no decimals, "." and "đ" for VND,
  // otherwise two decimals, "," and "$".
  const bool dong = UtilsContext::current().currency() == Currency::vnd;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));

  // The unit block.
  unitBlock_ = new QWidget;
  auto* unitColumn = new QVBoxLayout(unitBlock_);
  unitColumn->setContentsMargins(0, 0, 0, 0);
  unitColumn->setSpacing(Scale::px(Scale::h(4)));
  unitColumn->addWidget(new FieldLabel(u"assets/icons/ic_inventory_unit.svg"_s,
                                       t().inventory().invActionsChangeMeasureUnit()));
  auto* unitFace = new QWidget;
  auto* unitRow = new QHBoxLayout(unitFace);
  const int unitPad = Scale::px(Scale::w(12));
  unitRow->setContentsMargins(unitPad, unitPad / 2, unitPad, unitPad / 2);
  unitName_ = new ThemedLabel({}, TextRole::bodyMedium);
  unitName_->setObjectName(u"requestLineUnitName"_s);
  unitRow->addWidget(unitName_, 1);
  unitArrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s,
                           {.width = 16, .height = 16, .tint = color(AppColors::text)});
  unitRow->addWidget(unitArrow_);
  unitBox_ = new InkwellWidget(unitFace, [this] { changeMeasureUnit(); });
  unitBox_->setObjectName(u"requestLineUnit"_s);
  unitColumn->addWidget(unitBox_);
  column->addWidget(unitBlock_);

  // Quantity (one part) and unit cost (two parts).
  auto* fields = new QHBoxLayout;
  fields->setSpacing(Scale::px(Scale::w(8)));
  auto* quantityColumn = new QVBoxLayout;
  quantityColumn->addWidget(
      new FieldLabel(u"assets/icons/ic_inventory_stock.svg"_s, t().inventory().invStockQty()));
  quantityController_ = new RequestQuantityController({}, this);
  quantityFrame_ = new QWidget;
  quantityFrame_->setObjectName(u"requestLineQuantityFrame"_s);
  auto* frameLayout = new QVBoxLayout(quantityFrame_);
  // The margin of 2 leaves a strip around the field for the 1.5-pixel outline that eventFilter
  // draws on this frame. The field is a child painted over the frame and would hide the outline if
  // it filled the frame. The cost's frame has the same margin, so the two fields line up.
  frameLayout->setContentsMargins(2, 2, 2, 2);
  quantity_ = new CustomTextFormField({.controller = quantityController_,
                                       .hintText = u"0"_s,
                                       .onChanged = [this](const QString&) { onQuantityChanged(); },
                                       .fillColor = color(AppColors::surface)});
  quantity_->setObjectName(u"requestLineQuantity"_s);
  frameLayout->addWidget(quantity_);
  // The frame is a plain QWidget; its outline is drawn by this form's eventFilter when the frame
  // gets its paint event.
  quantityFrame_->installEventFilter(this);
  quantityColumn->addWidget(quantityFrame_);
  fields->addLayout(quantityColumn, 1);

  auto* costColumn = new QVBoxLayout;
  costColumn->addWidget(
      new FieldLabel(u"assets/icons/ic_inventory_file.svg"_s, t().inventory().invStockUnitCost()));
  costController_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  // An unset cost is shown as empty text, which fillCost writes and which is different from a cost
  // of 0.
  costController_->setAllowEmpty(true);
  auto* currencySign = new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::labelLarge);
  currencySign->setObjectName(u"requestLineCostCurrency"_s);
  cost_ = new CustomTextFormField({.controller = costController_,
                                   .hintText = t().inventory().invStockUnitCost(),
                                   .suffix = currencySign,
                                   .onChanged = [this](const QString&) { onCostChanged(); },
                                   .fillColor = color(AppColors::surface)});
  cost_->setObjectName(u"requestLineCost"_s);
  auto* costFrame = new QWidget;
  auto* costFrameLayout = new QVBoxLayout(costFrame);
  costFrameLayout->setContentsMargins(2, 2, 2, 2);
  costFrameLayout->addWidget(cost_);
  costColumn->addWidget(costFrame);
  fields->addLayout(costColumn, 2);
  column->addLayout(fields);
  for (CustomTextFormField* field : {quantity_, cost_}) {
    if (auto* input = field->input()) {
      input->setAlignment(Qt::AlignCenter);
      // The filter sees focus entering and leaving the two inputs; that is what shows and removes
      // the shortcut bar and refills the quantity.
      input->installEventFilter(this);
      KeypadKeys::selectsWhenFocused(input);
    }
  }
  // Only the characters of an amount reach the cost.
  if (auto* input = cost_->input())
    input->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.,]*"_s), input));

  // The total line.
  totalLine_ = new QWidget;
  totalLine_->setObjectName(u"requestLineTotal"_s);
  auto* totalRow = new QHBoxLayout(totalLine_);
  totalRow->setContentsMargins(0, 0, 0, 0);
  totalRow->setSpacing(Scale::px(Scale::w(4)));
  totalRow->addWidget(
      new SvgIcon(u"assets/icons/ic_inventory_file.svg"_s,
                  {.width = 14, .height = 14, .tint = color(AppColors::secondaryText)}));
  totalFactors_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  totalValue_ = new ThemedLabel({}, TextRole::bodyMedium, color(kLineOrangeInk));
  totalValue_->setFont(Theme::font(Theme::style(TextRole::bodyMedium).size, true));
  totalRow->addWidget(totalFactors_);
  totalRow->addWidget(totalValue_);
  totalRow->addStretch(1);
  column->addWidget(totalLine_);

  setTabOrder(unitBox_, quantity_->editor());
  setTabOrder(quantity_->editor(), cost_->editor());
  // The fields are filled once their controllers, callbacks and inputs exist. The fill functions
  // raise `filling_` while they write, so showing the initial values sends no event.
  fillQuantity();
  fillCost();
  redraw();
}

TransactionIngredientFormWidget::~TransactionIngredientFormWidget() {
  // The bar is a child of the window, not of this form, so it would outlive the form and its
  // actions would call into a destroyed object. If the bar is already gone the pointer is null and
  // the delete does nothing.
  delete shortcuts_.data();
}

KeyboardShortcutAccessory* TransactionIngredientFormWidget::shortcuts() const {
  return qobject_cast<KeyboardShortcutAccessory*>(shortcuts_.data());
}

// The form has one bar for both inputs: it is created on the first focus and afterwards only gets
// new actions, each bound to the field now in focus. ".5" is offered for the quantity alone. The
// bar hangs on the window, so it must be removed explicitly, on focus loss or in the destructor.
void TransactionIngredientFormWidget::showShortcuts(CustomTextFormField* field) {
  QStringList keys =
      field == quantity_ ? QStringList{u".5"_s, u"00"_s, u"000"_s} : QStringList{u"00"_s, u"000"_s};
  std::vector<KeyboardShortcutAccessoryAction> actions;
  for (const QString& key : keys)
    actions.push_back({.label = key, .onTap = [this, field, key] { insertShortcut(field, key); }});
  KeyboardShortcutAccessory* bar = shortcuts();
  if (!bar) {
    bar = new KeyboardShortcutAccessory({}, Qt::AlignRight, window());
    bar->setObjectName(u"requestLineShortcuts"_s);
    shortcuts_ = bar;
  }
  bar->setActions(std::move(actions));
}

// Puts the keys where typing would put them, in place of the selection or at the caret. With "12"
// and the "2" selected, "00" gives start 1, replaced 1, the text "100" and the caret at 3. The
// change handler is then called directly; should the field have reported the same text already,
// the handler sees that it equals its last text and returns.
void TransactionIngredientFormWidget::insertShortcut(CustomTextFormField* field,
                                                     const QString& keys) {
  QLineEdit* input = field->input();
  if (!input) return;
  const QString text = input->text();
  const int start = input->hasSelectedText() ? input->selectionStart() : input->cursorPosition();
  const int replaced =
      input->hasSelectedText() ? static_cast<int>(input->selectedText().size()) : 0;
  const QString next = text.left(start) + keys + text.mid(start + replaced);
  field->controller().setEditingValue(next, start + static_cast<int>(keys.size()));
  if (field == quantity_)
    onQuantityChanged();
  else
    onCostChanged();
  input->setFocus(Qt::OtherFocusReason);
}

void TransactionIngredientFormWidget::setInputs(const LineInputs& inputs) {
  inputs_ = inputs;
  // A field in use is not overwritten, because the state coming back from the user's own typing
  // would otherwise rewrite the text and move the caret under their hands. The new line is stored
  // all the same and used for the next edit.
  if (!lineFieldHasFocus(quantity_)) fillQuantity();
  if (!lineFieldHasFocus(cost_)) fillCost();
  redraw();
}

void TransactionIngredientFormWidget::fillQuantity() {
  const std::optional<double> shown = parseRequestQuantity(quantityController_->text());
  // Text that already stands for the line's quantity is kept as typed: "2.0" is not reformatted
  // when the line holds 2, if both parse to the same number. An unset quantity, or text that does
  // not parse, goes on and is replaced.
  if (shown && inputs_.line.requestQuantity && *shown == *inputs_.line.requestQuantity) return;
  filling_ = true;
  quantityController_->setText(inputs_.line.requestQuantity
                                   ? InventoryUtil::formatQty(*inputs_.line.requestQuantity)
                                   : QString());
  // Read back from the controller rather than taken from the value written, since the controller
  // may change the text. onQuantityChanged compares with exactly what the field holds.
  lastQuantity_ = quantityController_->text();
  filling_ = false;
}

// The line keeps the cost in cents, and convertDollar turns it into the value the controller
// shows; onCostChanged goes the other way through Ex::toCent. As in fillQuantity, `filling_` and
// `lastCost_` keep this write from being taken for an edit.
void TransactionIngredientFormWidget::fillCost() {
  filling_ = true;
  if (inputs_.line.unitCost)
    costController_->updateValue(convertDollar(*inputs_.line.unitCost));
  else
    costController_->setText(QString());
  lastCost_ = costController_->text();
  filling_ = false;
}

void TransactionIngredientFormWidget::send(const TransactionItemModel& line) {
  // Stored before the event is added, so that the next edit copies from this line and not from an
  // older one. Without it, a cost typed before the new state arrives would be sent along with the
  // previous quantity.
  inputs_.line = line;
  if (bloc_) bloc_->add(inbound_edit::UpdateIngredientInboundEvent{.line = line});
}

// Sends an update only for text that is new, parses and differs from the line's quantity. Emptying
// the field or leaving it at "." sends nothing: the line keeps its last quantity, and the field
// shows it again once it loses the focus.
void TransactionIngredientFormWidget::onQuantityChanged() {
  const QString text = quantityController_->text();
  if (filling_ || text == lastQuantity_) return;
  // Remembered before the text is parsed, so a second report of the same unusable text returns at
  // the first test.
  lastQuantity_ = text;
  const std::optional<double> quantity = parseRequestQuantity(text);
  if (!quantity || inputs_.line.requestQuantity == quantity) return;
  send(inputs_.line.copyWith({.requestQuantity = quantity}));
  redraw();
}

void TransactionIngredientFormWidget::onCostChanged() {
  const QString text = costController_->text();
  if (filling_ || text == lastCost_) return;
  lastCost_ = text;
  // Without a digit there is no amount to read. An emptied field leaves the line's cost as it was
  // instead of sending 0.
  if (!text.contains(QRegularExpression(u"\\d"_s))) return;
  const double cents = Ex::toCent(costController_->numberValue());
  if (inputs_.line.unitCost == cents) return;
  send(inputs_.line.copyWith({.unitCost = cents}));
  redraw();
}

void TransactionIngredientFormWidget::redraw() {
  const IngredientModel* material = inputs_.material ? &*inputs_.material : nullptr;
  // `measure` leads into inputs_.material, which stays unchanged during this call. lineMeasure has
  // checked the unit and its name, so a non-null measure can be dereferenced below without another
  // test.
  const IngredientRecipeMeasureModel* measure = lineMeasure(inputs_.line, material);
  unitBlock_->setVisible(measure != nullptr);
  const std::size_t measures =
      material && material->recipeMeasures ? material->recipeMeasures->size() : 0;
  if (measure) unitName_->setText(*measure->measureUnit->name);
  // With one measure or none there is nothing to choose: the arrow goes, the box turns inactive
  // and the name is dimmed. changeMeasureUnit tests the same limit itself.
  unitArrow_->setVisible(measures > 1);
  unitBox_->setInactive(measures <= 1);
  // Dimmed to 70 % without a choice; drawn in a blended ink, since the card's own fade is an
  // effect already and effects do not nest.
  unitDimmed_ = measures <= 1;
  QColor ink = color(AppColors::text);
  if (unitDimmed_) {
    const QColor face = color(AppColors::surface);
    // Each channel is 70 % ink and 30 % face: a channel of 0 on a face channel of 1 gives 0.3, the
    // same as black at 70 % opacity over white.
    ink = QColor::fromRgbF(0.7 * ink.redF() + 0.3 * face.redF(),
                           0.7 * ink.greenF() + 0.3 * face.greenF(),
                           0.7 * ink.blueF() + 0.3 * face.blueF());
  }
  unitName_->setTextColor(ink);

  const IngredientTransactionModel* stock = inputs_.stock ? &*inputs_.stock : nullptr;
  const LineLook look = lineLook(inputs_.line, stock, inputs_.isFormWarehouse);
  // The outline belongs to the frame's painting, so the frame is repainted only when the outline
  // appears or goes.
  if (look.outlined != outlined_) {
    outlined_ = look.outlined;
    quantityFrame_->update();
  }
  const std::optional<TotalLineTexts> total = totalLineTexts(inputs_.line);
  totalLine_->setVisible(total.has_value());
  if (total) {
    totalFactors_->setText(total->factors);
    totalValue_->setText(total->total);
  }
}

// Offers the material's measures in a bottom sheet and sends the line with the chosen unit. The
// work goes on after this function has returned, so what it needs is copied: the form may be
// destroyed or get other inputs while the sheet is open. There is no redraw here; the new unit
// name appears with the next setInputs.
void TransactionIngredientFormWidget::changeMeasureUnit() {
  const IngredientModel* material = inputs_.material ? &*inputs_.material : nullptr;
  if (!material || !material->recipeMeasures || material->recipeMeasures->size() <= 1) return;
  std::vector<GeoBottomItem<QString>> items;
  for (const IngredientRecipeMeasureModel& measure : *material->recipeMeasures) {
    const QString name =
        measure.measureUnit && measure.measureUnit->name ? *measure.measureUnit->name : QString();
    items.push_back({.label = name, .value = measure.measureUnitCode.value_or(QString())});
  }
  const std::vector<IngredientRecipeMeasureModel> measures = *material->recipeMeasures;
  QPointer<TransactionIngredientFormWidget> self(this);
  // The lambda captures nothing and takes everything as parameters. Parameters are copied into the
  // coroutine's frame, while captures would live in `pick`, which is gone as soon as this function
  // returns and the sheet is still waiting.
  auto pick = [](QPointer<TransactionIngredientFormWidget> form,
                 std::vector<GeoBottomItem<QString>> offered,
                 std::vector<IngredientRecipeMeasureModel> measures) -> QCoro::Task<> {
    const std::optional<QString> code = co_await GeoBottomSheet::show<QString>(
        form, std::move(offered), t().inventory().invActionsChangeMeasureUnit());
    // Ends when the sheet gives no choice or the form was destroyed meanwhile; the QPointer is
    // null in that case.
    if (!code || !form) co_return;
    for (const IngredientRecipeMeasureModel& measure : measures) {
      if (measure.measureUnitCode != *code) continue;
      // Taken from the form after the wait, not before it, so a quantity or cost changed while the
      // sheet was open is kept. Unit code and ratio are set together, as the ratio belongs to the
      // chosen measure.
      TransactionItemModel line = form->inputs_.line;
      line.measureUnitCode = measure.measureUnitCode;
      line.ratio = measure.ratio;
      form->send(line);
      co_return;
    }
  };
  unawaited(pick(self, std::move(items), measures));
}

bool TransactionIngredientFormWidget::eventFilter(QObject* watched, QEvent* event) {
  // Draws the quantity's outline in place of the frame's own paint event, which ends here because
  // true is returned. Painting is allowed at this point since the frame's paint event is being
  // delivered. The inset of 0.75 is half the pen, so the stroke stays inside the frame.
  if (watched == quantityFrame_ && event->type() == QEvent::Paint && outlined_) {
    QPainter painter(quantityFrame_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(AppColors::destructive), 1.5));
    painter.setBrush(Qt::NoBrush);
    const double radius = Scale::r(8);
    painter.drawRoundedRect(QRectF(quantityFrame_->rect()).adjusted(0.75, 0.75, -0.75, -0.75),
                            radius, radius);
    return true;
  }
  const bool ownField = watched == quantity_->input() || watched == cost_->input();
  if (ownField && event->type() == QEvent::FocusIn)
    showShortcuts(watched == quantity_->input() ? quantity_ : cost_);
  // The check is queued and so runs after this event, when it is known where the focus has ended
  // up: going from quantity to cost keeps the bar. With `this` as context, Qt drops the call if
  // the form is destroyed first.
  if (ownField && event->type() == QEvent::FocusOut) {
    // Once left, a field shows its line again; the keys go when neither field holds the focus.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!lineFieldHasFocus(quantity_)) fillQuantity();
          if (!lineFieldHasFocus(quantity_) && !lineFieldHasFocus(cost_)) {
            delete shortcuts_.data();
          }
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the card ----

TransactionIngredientItemWidget::TransactionIngredientItemWidget(
    std::shared_ptr<RequestInboundEditBloc> bloc, const LineInputs& inputs,
    std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), inputs_(inputs) {
  setObjectName(u"requestLineCard"_s);
  const int pad = Scale::px(Scale::w(12));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::h(8)));

  banner_ = new LineFace(AppColors::surface, AppColors::error);
  banner_->setObjectName(u"requestLineMissing"_s);
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(pad / 2, pad / 2, pad / 2, pad / 2);
  bannerRow->addWidget(new SvgIcon(u"assets/icons/ic_error.svg"_s,
                                   {.width = 16, .height = 16, .tint = color(AppColors::error)}));
  bannerText_ = new ThemedLabel({}, TextRole::labelMedium, color(AppColors::error));
  bannerText_->setFont(Theme::font(Theme::style(TextRole::labelMedium).size, true));
  bannerText_->setWordWrap(true);
  bannerRow->addWidget(bannerText_, 1);
  column->addWidget(banner_);

  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(Scale::w(8)));
  badge_ = new ThemedLabel({}, TextRole::labelMedium, Qt::white);
  badge_->setObjectName(u"requestLineNumber"_s);
  badge_->setAlignment(Qt::AlignCenter);
  const int badgeSize = Scale::px(Scale::w(28));
  // The number's box stays within the circle.
  const int badgeInset = badgeSize * 3 / 16;
  // With a badge of 28 pixels the inset is 28 * 3 / 16 = 5 and the number's box is 18 by 18. Its
  // diagonal of about 25.5 is less than the circle's 28.
  badge_->setFixedSize(badgeSize - 2 * badgeInset, badgeSize - 2 * badgeInset);
  QWidget* numberFace = badgeFrame(badge_, color(AppColors::primary), badgeSize / 2, badgeInset);
  numberFace->setFixedSize(badgeSize, badgeSize);
  header->addWidget(numberFace, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  name_ = new ElidedLabel({}, TextRole::titleSmall, 2);
  name_->setObjectName(u"requestLineName"_s);
  titles->addWidget(name_);
  skuRow_ = new QWidget;
  auto* skuLayout = new QHBoxLayout(skuRow_);
  skuLayout->setContentsMargins(0, 0, 0, 0);
  skuLayout->setSpacing(Scale::px(Scale::w(4)));
  skuLayout->addWidget(
      new SvgIcon(u"assets/icons/qr_code_2.svg"_s,
                  {.width = 12, .height = 12, .tint = color(AppColors::secondaryText)}));
  sku_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  sku_->setObjectName(u"requestLineSku"_s);
  skuLayout->addWidget(sku_, 1);
  titles->addWidget(skuRow_);
  header->addLayout(titles, 1);
  chip_ = new LineFace(kChipUnknownFace);
  chip_->setObjectName(u"requestLineStockChip"_s);
  auto* chipRow = new QHBoxLayout(chip_);
  chipRow->setContentsMargins(pad / 2, 2, pad / 2, 2);
  chipText_ = new ThemedLabel({}, TextRole::labelSmall);
  chipRow->addWidget(chipText_);
  header->addWidget(chip_, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* divider = new LineFace(kLineCardBorder);
  divider->setFixedHeight(1);
  column->addWidget(divider);

  form_ = new TransactionIngredientFormWidget(bloc_, inputs_);
  column->addWidget(form_);

  stockBox_ = new LineFace(AppColors::surface);
  stockBox_->setObjectName(u"requestLineStock"_s);
  auto* stockLayout = new QVBoxLayout(stockBox_);
  stockLayout->setContentsMargins(pad / 2, pad / 2, pad / 2, pad / 2);
  figures_ = new TransactionQuantityWidget;
  stockLayout->addWidget(figures_);
  column->addWidget(stockBox_);

  // The whole card fades through this effect, children included. An effect inside an effect is
  // what the form's dimmed unit name avoids by blending its ink.
  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(1.0);
  setGraphicsEffect(opacity_);
  fade_ = new TimedAnimation(std::chrono::milliseconds(kFadeMs), std::move(timers), this);
  // Value 0 stands for `fadeFrom_` and 1 for `fadeTo_`. The two ends are set once, in the first
  // redraw(), and later changes only choose the direction.
  connect(fade_, &TimedAnimation::valueChanged, this, [this](double value) {
    opacity_->setOpacity(fadeFrom_ + (fadeTo_ - fadeFrom_) * value);
  });
  redraw();
}

void TransactionIngredientItemWidget::setInputs(const LineInputs& inputs) {
  // A state that changed another line leaves this card as it is.
  if (inputs == inputs_) return;
  inputs_ = inputs;
  form_->setInputs(inputs_);
  redraw();
}

QColor TransactionIngredientItemWidget::faceColor() const {
  return color(look_.invalid ? kLineCardInvalidFace : kLineCardFace);
}

QColor TransactionIngredientItemWidget::borderColor() const {
  return color(look_.highlighted ? kLineHighlight : kLineCardBorder);
}

double TransactionIngredientItemWidget::borderWidth() const {
  return look_.highlighted ? Scale::w(1.5) : 1.0;
}

// Recomputes the look from `inputs_` and applies it to the whole card, so it can be run again at
// will. The border and the face are not set here: paintEvent reads them from `look_`, which is why
// this ends with update().
void TransactionIngredientItemWidget::redraw() {
  const IngredientTransactionModel* stock = inputs_.stock ? &*inputs_.stock : nullptr;
  look_ = lineLook(inputs_.line, stock, inputs_.isFormWarehouse);

  const QStringList missing = missingRequiredFields(inputs_.line);
  banner_->setVisible(look_.invalid);
  bannerText_->setText(u"Missing: "_s + missing.join(u", "_s));

  badge_->setText(QString::number(inputs_.position + 1));
  // The badge's parent is the face made by badgeFrame. The constructor fixed its size, so its
  // height is right even before the first layout: 28 gives a radius of 14 and a circle.
  setBadgeFace(badge_, color(look_.invalid ? AppColors::error : AppColors::primary),
               badge_->parentWidget()->height() / 2);
  const QString name =
      inputs_.material && inputs_.material->name ? *inputs_.material->name : QString();
  name_->setFullText(name);
  name_->setTextColor(color(look_.invalid ? AppColors::error : AppColors::text));
  const QString sku = inputs_.line.sku.value_or(QString());
  skuRow_->setVisible(!sku.isEmpty());
  sku_->setText(sku);

  chip_->setVisible(look_.chip != StockChip::none);
  chipText_->setText(stockChipText(look_.chip));
  // The grey pair is the case of a missing record; the two other visible chips replace it below.
  QRgb chipFace = kChipUnknownFace;
  QRgb chipInk = AppColors::secondaryText;
  if (look_.chip == StockChip::ok) {
    chipFace = kChipOkFace;
    chipInk = AppColors::success;
  } else if (look_.chip == StockChip::shortOfStock) {
    chipFace = kChipShortFace;
    chipInk = kLineOrangeInk;
  }
  // The cast holds because the constructor makes `chip_` a LineFace. A chip of another class would
  // have to change this line as well.
  static_cast<LineFace*>(chip_)->setFill(chipFace);
  chipText_->setTextColor(color(chipInk));

  // The figures depend on a record alone, so they also show for a source that is not a warehouse,
  // where the chip is hidden. Without a record the old figures stay in the hidden box.
  stockBox_->setVisible(look_.hasStock);
  if (stock)
    figures_->setQuantities({.inStockQty = stock->inStockQty,
                             .lostQty = stock->lostQty,
                             .defectiveQty = stock->defectiveQty,
                             .requestedQty = stock->requestedQty});

  // Starts a fade only when validity changes. The first redraw takes its opacity at once, without
  // a fade, and makes the opposite look the far end: a card that starts valid gets
  // `kInvalidOpacity` as `fadeTo_`. Becoming invalid then runs forward and becoming valid again
  // runs in reverse; for a card that starts invalid the two are swapped.
  if (shownInvalid_ != look_.invalid) {
    const bool first = !shownInvalid_.has_value();
    shownInvalid_ = look_.invalid;
    if (first) {
      fadeFrom_ = targetOpacity();
      fadeTo_ = look_.invalid ? 1.0 : kInvalidOpacity;
      opacity_->setOpacity(fadeFrom_);
    } else if (targetOpacity() == fadeTo_) {
      fade_->forward();
    } else {
      fade_->reverse();
    }
  }
  update();
}

void TransactionIngredientItemWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = borderWidth();
  painter.setPen(QPen(borderColor(), width));
  painter.setBrush(faceColor());
  const double radius = Scale::r(12);
  // The pen is centred on the path, so half its width is taken off each side and even the wider
  // highlight border stays inside the card.
  const double inset = width / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

// ---- the column ----

TransactionIngredientColumn::TransactionIngredientColumn(
    std::shared_ptr<RequestInboundEditBloc> bloc, std::shared_ptr<TimerScheduler> timers,
    QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), timers_(std::move(timers)) {
  setObjectName(u"requestLines"_s);
  // Its host scrolls it: the cards are never squeezed below their height.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  auto* title = new QHBoxLayout;
  title->addWidget(new ThemedLabel(t().inventory().invInboundMaterial(), TextRole::titleMedium));
  count_ = new ThemedLabel({}, TextRole::labelSmall, Qt::white);
  count_->setObjectName(u"requestLinesCount"_s);
  count_->setAlignment(Qt::AlignCenter);
  count_->setMinimumWidth(Scale::px(Scale::w(12)));
  title->addWidget(badgeFrame(count_, color(AppColors::primary), 9, 5));
  title->addStretch(1);
  column->addLayout(title);
  empty_ = new EmptyState;
  column->addWidget(empty_);
  cardsLayout_ = new QVBoxLayout;
  cardsLayout_->setContentsMargins(0, 0, 0, 0);
  cardsLayout_->setSpacing(Scale::px(Scale::h(8)));
  column->addLayout(cardsLayout_);
  column->addStretch(1);
  builder_ = new QTimer(this);
  builder_->setSingleShot(true);
  builder_->setInterval(0);
  connect(builder_, &QTimer::timeout, this, [this] {
    const int built = builtCount();
    if (built >= static_cast<int>(order_.size())) return;
    buildUpTo(built);
    builder_->start();
  });
  // Until the column is first shown, follow() updates just the title's count and the empty state.
  // The cards wait for build().
  bindState(this, *bloc_, [this](const RequestInboundEditState&) { follow(); });
}

CartItemSlidableWidget* TransactionIngredientColumn::swipeOf(
    const TransactionIngredientItemWidget* card) const {
  // buildCard wraps each card in a CartItemSlidableWidget, and this relies on that wrapper being
  // the card's direct parent. The wrapper, not the card, is what the layout holds.
  return card ? qobject_cast<CartItemSlidableWidget*>(card->parentWidget()) : nullptr;
}

// Receives events from the unit box and the two inputs of each built card, and from a Delete
// button once its pane was opened by key. Focus events are only observed and pass on; Escape on
// Delete and the menu keys are consumed.
bool TransactionIngredientColumn::eventFilter(QObject* watched, QEvent* event) {
  // The next card is there before Tab leaves this one.
  if (event->type() == QEvent::FocusIn)
    if (const std::optional<int> at = positionOf(qobject_cast<QWidget*>(watched)))
      buildUpTo(*at + 1);
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  TransactionIngredientItemWidget* card = nullptr;
  // The two walks up the parents have different uses: the card is found for a widget within it,
  // while the swipe is also found for its Delete button.
  for (QWidget* up = widget; up && !card; up = up->parentWidget())
    card = qobject_cast<TransactionIngredientItemWidget*>(up);
  // An open pane's Escape closes it and gives the focus back to the card.
  CartItemSlidableWidget* swipe = nullptr;
  for (QWidget* up = widget; up && !swipe; up = up->parentWidget())
    swipe = qobject_cast<CartItemSlidableWidget*>(up);
  if (swipe && watched == swipe->deleteAction() && key->key() == Qt::Key_Escape) {
    swipe->close();
    if (auto* own = qobject_cast<TransactionIngredientItemWidget*>(swipe->child()))
      own->form()->quantityField()->input()->setFocus(Qt::OtherFocusReason);
    return true;
  }
  // The context-menu key (or Shift+F10) in a card's field opens its pane with Delete focused.
  const bool menuKey = key->key() == Qt::Key_Menu ||
                       (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
  if (menuKey && card) {
    openPaneOf(card);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TransactionIngredientColumn::openPaneOf(TransactionIngredientItemWidget* card) {
  CartItemSlidableWidget* swipe = swipeOf(card);
  if (!swipe) return;
  swipe->open();
  swipe->deleteAction()->setFocus(Qt::ShortcutFocusReason);
  // Added at each opening without harm: Qt keeps one entry when the same filter is installed
  // again, so Escape is not handled twice.
  swipe->deleteAction()->installEventFilter(this);
}

void TransactionIngredientColumn::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  build();
}

void TransactionIngredientColumn::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  fillView();  // its host scrolls it by moving it
}

void TransactionIngredientColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // From now on the spacers' geometry counts, and fillView measures from it instead of from the
  // top.
  laidOut_ = true;
  fillView();
}

void TransactionIngredientColumn::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The rest of the cards come after the first frame.
  if (builtCount() < static_cast<int>(order_.size()) && !builder_->isActive()) builder_->start();
  // A line still without its card shows the card's face and border, once the column has its
  // full height (squeezed, before its host's layout pass, every one would be in view).
  if (height() < minimumSizeHint().height()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color(kLineCardBorder), 1));
  painter.setBrush(color(kLineCardFace));
  const double radius = Scale::r(12);
  // A spacer includes the gap above its card, so the face starts one spacing lower: a spacer from
  // 100 to 308 with a spacing of 8 shows a face from 108.5 to 307.5. Spacers outside the area to
  // repaint are skipped.
  for (const auto& entry : byMaterial_)
    if (const QSpacerItem* stand = entry.second.stand;
        stand && stand->geometry().intersects(event->rect()))
      painter.drawRoundedRect(
          QRectF(stand->geometry()).adjusted(0.5, cardsLayout_->spacing() + 0.5, -0.5, -0.5),
          radius, radius);
}

void TransactionIngredientColumn::build() {
  if (built_) return;
  // Set before follow(), which returns early as long as this is false. The test above keeps later
  // shows from running it again.
  built_ = true;
  follow();
}

// Forces a card for every line, also out of view, and returns them in line order. With many lines
// this does at once the work that the timer otherwise spreads out.
std::vector<TransactionIngredientItemWidget*> TransactionIngredientColumn::cards() {
  build();
  buildUpTo(static_cast<int>(order_.size()) - 1);
  std::vector<TransactionIngredientItemWidget*> out;
  for (const QString& id : order_) {
    auto found = byMaterial_.find(id);
    if (found != byMaterial_.end() && found->second.card) out.push_back(found->second.card);
  }
  return out;
}

// Builds the cards up to this position if they are not there yet, so a position in range need not
// be visible. A position outside the lines gives null.
TransactionIngredientItemWidget* TransactionIngredientColumn::cardAt(int position) {
  build();
  if (position < 0 || position >= static_cast<int>(order_.size())) return nullptr;
  buildUpTo(position);
  return byMaterial_[order_[static_cast<std::size_t>(position)]].card;
}

// Finds the line whose card is, or contains, the widget. A widget outside the cards, such as a
// pane's Delete button, gives nothing.
std::optional<int> TransactionIngredientColumn::positionOf(const QWidget* widget) const {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    auto found = byMaterial_.find(order_[i]);
    if (found == byMaterial_.end() || !found->second.card) continue;
    const QWidget* card = found->second.card;
    if (card == widget || card->isAncestorOf(widget)) return static_cast<int>(i);
  }
  return std::nullopt;
}

int TransactionIngredientColumn::builtCount() const {
  int count = 0;
  for (const auto& entry : byMaterial_)
    if (entry.second.card) ++count;
  return count;
}

int TransactionIngredientColumn::indexOf(const Slot& slot) const {
  // Assumes the slot holds one of the two: a built card is looked up by its swipe wrapper, an
  // unbuilt line by its spacer.
  return slot.card ? cardsLayout_->indexOf(swipeOf(slot.card)) : cardsLayout_->indexOf(slot.stand);
}

// `standHeight_` is the bare height of a card, or 0 until one was measured; this adds the spacing.
// A card of 180 with a spacing of 8 gives 188, so swapping a spacer for such a card leaves the
// cards below in their place.
int TransactionIngredientColumn::standHeight() const {
  // A layout puts no spacing beside a space: each takes a card and the gap above it. Until a
  // card is built, about a card with its form, as the theme measures it.
  return (standHeight_ > 0 ? standHeight_ : Scale::px(Scale::h(200))) + cardsLayout_->spacing();
}

// Gives the lower edge of the visible area in this column's coordinates, from the viewport of the
// nearest scroll area around it or else from the window. If the column sits at the top of content
// scrolled by 300 in a viewport 600 high, the result is 900.
int TransactionIngredientColumn::visibleBottom() const {
  for (const QWidget* up = parentWidget(); up; up = up->parentWidget())
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        area && area->viewport() == up)
      return mapFrom(up, QPoint(0, up->height())).y();
  return mapFrom(window(), QPoint(0, window()->height())).y();
}

// Builds cards from the first missing one down to the visible bottom. It runs after moves, resizes
// and new states, so it returns quickly when there are no lines or all have cards.
void TransactionIngredientColumn::fillView() {
  if (!built_) return;
  std::size_t first = 0;
  while (first < order_.size() && byMaterial_[order_[first]].card) ++first;
  if (first == order_.size()) return;
  const int bottom = visibleBottom();
  // Once laid out, the first blank face is in its place; before that the cards are counted
  // from the top.
  const QSpacerItem* stand = byMaterial_[order_[first]].stand;
  // Read before anything is built, because buildCard deletes the spacer this comes from.
  int top = laidOut_ && stand ? stand->geometry().top() : 0;
  int last = static_cast<int>(first) - 1;
  while (last + 1 < static_cast<int>(order_.size()) && top < bottom) {
    ++last;
    if (standHeight_ == 0) buildUpTo(last);  // the first card tells the height of the others
    top += standHeight();
  }
  buildUpTo(last);
}

void TransactionIngredientColumn::buildUpTo(int position) {
  for (int i = 0; i <= position && i < static_cast<int>(order_.size()); ++i) {
    Slot& slot = byMaterial_[order_[static_cast<std::size_t>(i)]];
    if (!slot.card) buildCard(slot, i);
  }
}

void TransactionIngredientColumn::buildCard(Slot& slot, int position) {
  auto* card = new TransactionIngredientItemWidget(bloc_, slot.inputs, timers_);
  // The delete callback holds the material's id and not its position: follow() matches slots by
  // that id, so it still fits after the line has moved. The weak pointer makes a late call do
  // nothing if the bloc is gone.
  const QString id = slot.inputs.line.ingredientId.value_or(QString());
  std::weak_ptr<RequestInboundEditBloc> holder = bloc_;
  auto* swipe = new CartItemSlidableWidget(
      card,
      [holder, id] {
        if (auto bloc = holder.lock()) bloc->add(inbound_edit::DeleteIngredientInboundEvent{id});
      },
      {.groupTag = QString::fromLatin1(kLineSwipeGroup), .paneFraction = 0.2}, this);
  swipe->setObjectName(u"requestLineSwipe"_s);
  TransactionIngredientFormWidget* form = card->form();
  for (QObject* stop : std::initializer_list<QObject*>{
           form->unitBox(), form->quantityField()->input(), form->costField()->input()})
    if (stop) stop->installEventFilter(this);
  int at = position;
  // The card takes over the spacer's index so that the other lines stay where they are; the index
  // must be read before the spacer is removed. removeItem does not delete the item, so it is
  // deleted here. Clearing slot.stand keeps the rule that a slot has a card or a spacer, not both.
  if (QSpacerItem* stand = std::exchange(slot.stand, nullptr)) {
    at = cardsLayout_->indexOf(stand);
    cardsLayout_->removeItem(stand);
    delete stand;
  }
  slot.card = card;
  cardsLayout_->insertWidget(at, swipe);
  swipe->show();
  // The first card built gives the height for the spacers, which until then had a guess, and later
  // cards do not change it. Qt requires the layout to be invalidated after changeSize, or it would
  // go on using the old sizes.
  if (standHeight_ == 0) {
    standHeight_ = swipe->sizeHint().height();
    for (auto& entry : byMaterial_)
      if (entry.second.stand)
        entry.second.stand->changeSize(0, standHeight(), QSizePolicy::Minimum, QSizePolicy::Fixed);
    cardsLayout_->invalidate();
  }
}

// Brings the slots in line with the bloc's state. Slots whose key is still there are reused with
// new inputs, new lines get a spacer, leftovers are removed, and the layout is put into the lines'
// order. Reuse is what keeps the focus and half-typed text in a card when another line changes.
void TransactionIngredientColumn::follow() {
  const RequestInboundEditState& state = bloc_->state();
  const std::vector<TransactionItemModel>& lines = *state.requestIngredients;
  count_->parentWidget()->setVisible(!lines.empty());
  count_->setText(QString::number(lines.size()));
  empty_->setVisible(lines.empty());
  if (!built_) return;
  const bool fromWarehouse = RequestInboundEditStateX::isFormWarehouse(state);
  const IngredientTransactionMap stock = RequestInboundEditStateX::mapIngredients(state);

  // Materials and stock by id, found once per state.
  std::map<QString, const IngredientModel*> materials;
  // The map points into the bloc's state, and the stock map below into a local copy. Both are used
  // within this call only; what a slot keeps is copied into its inputs. If two materials share an
  // id, emplace keeps the first.
  for (const IngredientModel& material : *state.ingredients)
    if (material.id) materials.emplace(*material.id, &material);
  std::map<QString, const IngredientTransactionModel*> records;
  for (const auto& entry : stock) records.emplace(entry.first, &entry.second);
  std::map<QString, Slot> kept;
  std::vector<QString> order;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TransactionItemModel& line = lines[i];
    // A line without material keeps a key of its own by position.
    const QString key = line.ingredientId ? *line.ingredientId : u"#%1"_s.arg(i);
    LineInputs inputs{
        .position = static_cast<int>(i), .line = line, .isFormWarehouse = fromWarehouse};
    if (line.ingredientId) {
      if (auto found = materials.find(*line.ingredientId); found != materials.end())
        inputs.material = *found->second;
      if (auto found = records.find(*line.ingredientId); found != records.end())
        inputs.stock = *found->second;
    }
    Slot slot;
    auto found = byMaterial_.find(key);
    if (found != byMaterial_.end() && (found->second.card || found->second.stand)) {
      // Moved out and erased, so that what is left in `byMaterial_` after the loop is exactly what
      // the removal below has to clean up.
      slot = std::move(found->second);
      byMaterial_.erase(found);
      if (slot.card) slot.card->setInputs(inputs);
    } else {
      // Not a widget: two hundred of them would each be polished.
      slot.stand = new QSpacerItem(0, standHeight(), QSizePolicy::Minimum, QSizePolicy::Fixed);
      cardsLayout_->addItem(slot.stand);
    }
    // A slot with a spacer just stores the inputs; buildCard reads them from here when the card is
    // made, so the card starts from the latest state.
    slot.inputs = std::move(inputs);
    kept[key] = std::move(slot);
    order.push_back(key);
  }
  // Removes what no longer has a line, and must come before the reordering, which expects one
  // layout item per line. A card is hidden at once but deleted later, as the change may come from
  // that card's own handler, which would then still be running.
  for (auto& entry : byMaterial_) {
    if (QSpacerItem* stand = entry.second.stand) {
      cardsLayout_->removeItem(stand);
      delete stand;
    } else if (QWidget* swipe = swipeOf(entry.second.card)) {
      cardsLayout_->removeWidget(swipe);
      swipe->hide();
      swipe->deleteLater();
    }
  }
  byMaterial_ = std::move(kept);
  order_ = std::move(order);
  // When step i begins, items 0 to i - 1 are already in place, so the wanted item is found at i or
  // further down and moved up. Going from A, B, C to C, A, B takes C from index 2 and inserts it
  // at 0; the other two then fit without a move.
  for (int i = 0; i < static_cast<int>(order_.size()); ++i) {
    const Slot& slot = byMaterial_[order_[static_cast<std::size_t>(i)]];
    if (const int at = indexOf(slot); at != i)
      cardsLayout_->insertItem(i, cardsLayout_->takeAt(at));
    if (slot.card) swipeOf(slot.card)->show();
  }
  update();
  // New or moved lines may now lie in the visible area, so their cards are built right away.
  fillView();
}

}  // namespace zelmora::request_form
