/*
 * Builds the sheet in which a material is created or edited and sends it through an
 * IngredientDetailCubit. The text fields keep their texts in controllers, while the purchase unit
 * and the recipe measures live in purchaseUnit_ and recipeMeasures_; the select and the rows are
 * widgets thrown away and rebuilt from that state after a change. The first recipe row follows the
 * purchase unit, so a change there passes through onPurchaseMeasureChanged(), which rebuilds the
 * select before the rows. A tap on the save button goes from onSave() to save(), which validates,
 * tests a new SKU for duplicates, gathers the values and closes the sheet once the cubit accepts
 * them.
 */
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_form_widget.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtGui/QValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <map>

#include "app/basekit/masked_text_controller.h"
#include "app/basekit/text_controller.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/currency.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/datasources/remote/inventory/inventory_inputs.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/decimal_text_input_formatter.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The form relies on each unit it keeps having a code and no two sharing one, since the code is
// the value of a select option. The first unit of a code wins and the order stays: codes g, none,
// kg, g give g, kg.
std::vector<UnitModel> uniqueIngredientUnits(const std::vector<UnitModel>& units) {
  std::vector<UnitModel> out;
  for (const UnitModel& unit : units) {
    if (!unit.code || unit.code->isEmpty()) continue;
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const UnitModel& kept) { return kept.code == unit.code; });
    if (!seen) out.push_back(unit);
  }
  return out;
}

// A missing or empty code is never valid, so the form treats a stored unit that is absent and one
// that is no longer offered alike: as not chosen.
bool validMeasureCode(const std::vector<UnitModel>& offered, const std::optional<QString>& code) {
  if (!code || code->isEmpty()) return false;
  return std::any_of(offered.begin(), offered.end(),
                     [&](const UnitModel& unit) { return unit.code == code; });
}

QString unitDisplayName(const UnitModel& unit) {
  const QString name = unit.name.value_or(QString()).trimmed();
  const QString code = unit.code.value_or(QString()).trimmed();
  // Both texts go into one arg() call, so a "%2" inside a name is not taken for a placeholder.
  // Name "Gram" with code "g" gives "Gram (g)"; if one of them is blank, the other stands alone
  // without brackets.
  if (!name.isEmpty() && !code.isEmpty()) return u"%1 (%2)"_s.arg(name, code);
  if (!name.isEmpty()) return name;
  return code;
}

// None means that the text is not a plain decimal, which callers must keep apart from 0. The
// pattern lets "12", "12." and ".5" through to the parser and turns away "", ".", "1,5" and "1e3".
std::optional<double> parseTypedDecimal(const QString& text) {
  static const QRegularExpression decimal(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
  const QString trimmed = text.trimmed();
  if (!decimal.match(trimmed).hasMatch()) return std::nullopt;
  return tryParseDouble(trimmed.toStdString());
}

// None keeps the unit as it is, so a unit cannot be cleared this way. The copy shares the ratio
// controller with the original: the typed ratio stays, and so does the validation key made from
// the controller's address.
IngredientFormWidget::RecipeMeasureEntry IngredientFormWidget::RecipeMeasureEntry::copyWith(
    std::optional<QString> nextUnit) const {
  RecipeMeasureEntry next = *this;
  if (nextUnit) next.unitCode = std::move(nextUnit);
  return next;
}

namespace {

QString plainDecimal(double value) {
  return QString::fromStdString(formatDouble(value));
}

// The scroll area as tall as its content, so that the sheet fits short forms and scrolls long
// ones within its height limit.
class IngredientFormScroll : public TransparentScrollArea {
 public:
  explicit IngredientFormScroll(QWidget* content) : TransparentScrollArea(content) {
    // The content's layout requests arrive at the content widget, not here, so this object has to
    // watch it to learn of a new height.
    content->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Rows came or went: the sheet follows the new height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return TransparentScrollArea::eventFilter(watched, event);
  }
  // The stock hint of QScrollArea is capped at a fixed number of text lines; this one asks for the
  // full content plus the frame on both sides. A 500 px high content with a 1 px frame asks for
  // 502 px.
  QSize sizeHint() const override {
    QSize content = widget() ? widget()->sizeHint() : QSize();
    return content + QSize(2 * frameWidth(), 2 * frameWidth());
  }
  // Without a minimum the outer layout may squeeze the area below its content height, and that is
  // when it scrolls.
  QSize minimumSizeHint() const override { return QSize(0, 0); }
};

}  // namespace

// Values come first, then the widgets that show them, and last the texts and the rebuilt parts.
// units_ is reduced in the initializer list because the checks of stored unit codes in the body
// already read it.
IngredientFormWidget::IngredientFormWidget(std::shared_ptr<IngredientDetailCubit> cubit,
                                           std::optional<IngredientModel> ingredient,
                                           std::vector<UnitModel> units, QWidget* parent)
    : ScreenBase(parent),
      cubit_(std::move(cubit)),
      ingredient_(std::move(ingredient)),
      units_(uniqueIngredientUnits(units)) {
  setObjectName(u"ingredientForm"_s);
  // An ingredient without an id still fills the fields but is saved as a new one. While editing_
  // is true, ingredient_ and its id are set, which save() relies on when it dereferences both.
  editing_ = ingredient_ && ingredient_->id && !ingredient_->id->isEmpty();
  const IngredientModel stored = ingredient_.value_or(IngredientModel{});

  // Initial values.
  nameController_ = new TextController(stored.name.value_or(QString()), this);
  // The currency is read once, here: it decides the mask of the cost field and the sign beside it,
  // and a form that is already open keeps both.
  const bool dong = UtilsContext::current().currency() == Currency::vnd;
  costController_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  // An empty text has its own meaning: save() then leaves the cost unset instead of sending 0. For
  // the same reason a stored ingredient without a cost starts with an empty field.
  costController_->setAllowEmpty(true);
  if (stored.costPerUnit)
    costController_->updateValue(convertDollar(*stored.costPerUnit));
  else
    costController_->setText(QString());
  warningStockController_ = new DecimalTextInputFormatter(
      6, stored.warningStock ? plainDecimal(*stored.warningStock) : QString(), this);
  skuController_ = new TextController(stored.sku.value_or(QString()), this);
  // A stored purchase unit that is not offered stays unselected. The recipe section is then
  // hidden, and validate() asks for a unit before anything is saved.
  if (validMeasureCode(units_, stored.purchaseMeasureCode))
    purchaseUnit_ = stored.purchaseMeasureCode;
  for (const IngredientRecipeMeasureModel& measure :
       stored.recipeMeasures.value_or(std::vector<IngredientRecipeMeasureModel>{})) {
    // A measure in a unit not offered is neither shown nor sent again.
    if (!validMeasureCode(units_, measure.measureUnitCode)) continue;
    // The ratio is held twice from here on: as the number loaded and as the text in the
    // controller. save() reads the text first and falls back to the number. A measure without a
    // ratio counts as 1, one without an edit flag as editable.
    const double ratio = measure.ratio.value_or(1);
    recipeMeasures_.push_back(
        {.unitCode = measure.measureUnitCode,
         .ratio = ratio,
         .editable = measure.canEdit.value_or(true),
         .ratioController = std::make_shared<TextController>(plainDecimal(ratio))});
  }

  form_ = new FormState(this);
  const int pad = Scale::px(Scale::w(24));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, Scale::px(Scale::h(10)), 0, 0);
  outer->setSpacing(Scale::px(Scale::h(12)));
  auto* handle = new RoundedFace(color(AppColors::switchTrackOff), 2);
  handle->setObjectName(u"dragHandle"_s);
  handle->setFixedSize(Scale::px(Scale::w(40)), 4);
  outer->addWidget(handle, 0, Qt::AlignHCenter);
  title_ = new ThemedLabel({}, TextRole::titleLarge);
  title_->setObjectName(u"ingredientFormTitle"_s);
  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(pad, 0, pad, 0);
  titleRow->addWidget(title_);
  outer->addLayout(titleRow);

  auto* content = new QWidget;
  content->setObjectName(u"ingredientFormContent"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::h(16)));

  name_ = new SingleTextField(
      {.name = u"name"_s,
       .label = t().common().name(),
       .controller = nameController_,
       .placeholder = t().inventory().invIngredientEnterName(),
       .validator = checks_.rule(u"name"_s,
                                 [](const QString& text) {
                                   // save() trims the name before sending it, so a name of spaces
                                   // alone has to count as missing here.
                                   if (!text.trimmed().isEmpty()) return std::optional<QString>();
                                   return std::optional<QString>(
                                       t().inventory().invIngredientNameRequired());
                                 }),
       .form = form_});
  name_->setObjectName(u"ingredientName"_s);

  auto* currencySign = new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::labelLarge);
  currencySign->setObjectName(u"ingredientCostCurrency"_s);
  cost_ = new SingleTextField({.name = u"costPerUnit"_s,
                               .label = t().inventory().invIngredientCostPerUnit(),
                               .controller = costController_,
                               .isRequired = false,
                               .placeholder = t().inventory().invIngredientEnterCostPerUnit(),
                               .suffixIcon = currencySign,
                               .form = form_});
  cost_->setObjectName(u"ingredientCost"_s);
  cost_->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  KeypadKeys::selectsWhenFocused(cost_->input());

  auto* purchaseBox = new QWidget;
  purchaseHolder_ = new QVBoxLayout(purchaseBox);
  purchaseHolder_->setContentsMargins(0, 0, 0, 0);
  purchaseFrame_ = new FormContainer(
      purchaseBox,
      {.label = t().inventory().invIngredientPurchaseMeasureUnit(), .isRequired = true});
  purchaseFrame_->setObjectName(u"ingredientPurchaseUnit"_s);

  warningStock_ =
      new SingleTextField({.name = u"warningStock"_s,
                           .label = t().inventory().invIngredientWarningStock(),
                           .controller = warningStockController_,
                           .isRequired = false,
                           .placeholder = t().inventory().invIngredientEnterWarningStock(),
                           .form = form_});
  warningStock_->setObjectName(u"ingredientWarningStock"_s);
  // A quantity: digits and one point.
  warningStock_->input()->setValidator(new QRegularExpressionValidator(
      QRegularExpression(u"^\\d*\\.?\\d*$"_s), warningStock_->input()));
  warningStock_->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  KeypadKeys::selectsWhenFocused(warningStock_->input());

  sku_ = new SingleTextField(
      {.name = u"sku"_s,
       .label = t().inventory().invIngredientSku(),
       .controller = skuController_,
       .isRequired = false,
       .placeholder = t().inventory().invIngredientEnterSku(),
       .validator = checks_.rule(u"sku"_s,
                                 [this](const QString& text) -> std::optional<QString> {
                                   // The length comes before the duplicate message. The latter is
                                   // not worked out here: save() stores it in skuError_ and runs
                                   // the validation again, so that it shows up through this rule
                                   // like the other errors of the field.
                                   if (text.size() > kSkuMaxLength)
                                     return t().inventory().invIngredientSkuMaxLength();
                                   return skuError_;
                                 }),
       .form = form_});
  sku_->setObjectName(u"ingredientSku"_s);
  sku_->input()->setValidator(new TypedLengthLimit(kSkuMaxLength, sku_->input()));

  auto* activeBox = new QWidget;
  activeBox->setObjectName(u"ingredientActiveBox"_s);
  auto* activeColumn = new QVBoxLayout(activeBox);
  activeColumn->setContentsMargins(0, 0, 0, 0);
  activeColumn->setSpacing(Scale::px(Scale::h(6)));
  activeLabel_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryLabel));
  activeLabel_->setObjectName(u"ingredientActiveLabel"_s);
  activeColumn->addWidget(activeLabel_);
  // The callback looks up active_ when the switch is used, by which time the assignment is done. A
  // new ingredient starts active, even if it was prefilled from one that is not.
  active_ =
      new SwitchWidget(editing_ ? stored.active : true, [this](bool on) { active_->setValue(on); });
  active_->setObjectName(u"ingredientActive"_s);
  activeColumn->addWidget(active_);
  activeColumn->addStretch(1);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(Scale::px(Scale::w(16)));
  grid->setVerticalSpacing(Scale::px(Scale::h(12)));
  const QWidget* order[] = {name_, cost_, purchaseFrame_, warningStock_, sku_, activeBox};
  const int perRow = kitIsSmallDevice() ? 1 : 2;
  // With two columns the index maps to row i / 2 and column i % 2: sku_ at index 4 lands in row 2,
  // column 0, and the switch at index 5 beside it. On a small device all six stand in column 0.
  for (int i = 0; i < 6; ++i)
    grid->addWidget(const_cast<QWidget*>(order[i]), i / perRow, i % perRow, Qt::AlignTop);
  for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
  column->addLayout(grid);

  recipeSection_ = new QWidget;
  recipeSection_->setObjectName(u"recipeMeasures"_s);
  auto* recipeColumn = new QVBoxLayout(recipeSection_);
  recipeColumn->setContentsMargins(0, 0, 0, 0);
  recipeColumn->setSpacing(Scale::px(Scale::h(8)));
  auto* heading = new QHBoxLayout;
  recipeTitle_ = new ThemedLabel({}, TextRole::titleSmall);
  recipeTitle_->setObjectName(u"recipeMeasuresTitle"_s);
  heading->addWidget(recipeTitle_, 1);
  auto* addFace = new QWidget;
  auto* addRow = new QHBoxLayout(addFace);
  addRow->setContentsMargins(Scale::px(Scale::w(8)), Scale::px(Scale::h(6)), Scale::px(Scale::w(8)),
                             Scale::px(Scale::h(6)));
  addRow->setSpacing(Scale::px(Scale::w(4)));
  addRow->addWidget(new SvgIcon(u"assets/icons/ic_add.svg"_s,
                                {.width = 16, .height = 16, .tint = color(AppColors::primary)}));
  addRecipeText_ = new ThemedLabel({}, TextRole::labelLarge, color(AppColors::primary));
  addRecipeText_->setObjectName(u"addRecipeMeasureText"_s);
  addRow->addWidget(addRecipeText_);
  addRecipe_ = new InkwellWidget(addFace, [this] { addRecipeMeasure(); });
  addRecipe_->setObjectName(u"addRecipeMeasure"_s);
  heading->addWidget(addRecipe_);
  recipeColumn->addLayout(heading);
  recipeRows_ = new QWidget;
  recipeRows_->setObjectName(u"recipeRows"_s);
  auto* rowsColumn = new QVBoxLayout(recipeRows_);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(Scale::px(Scale::h(8)));
  recipeColumn->addWidget(recipeRows_);
  column->addWidget(recipeSection_);

  save_ = new ButtonContainer(QString(), [this] { onSave(); }, {.height = 48});
  save_->setObjectName(u"ingredientSave"_s);
  save_->setDefaultFor(this);
  column->addWidget(save_);

  auto* scroll = new IngredientFormScroll(content);
  scroll->setObjectName(u"ingredientFormScroll"_s);
  outer->addWidget(scroll, 1);

  // The title, the labels of the section and the save button were created empty and get their
  // texts here. This call also creates purchaseSelect_, which orderTabs() needs, so the rows may
  // only be built after it; built_ keeps retranslate() from building them too early.
  retranslate();
  built_ = true;
  buildRecipeRows();
}

// Members are destroyed before the QWidget base deletes its children. Left to the base, the ratio
// fields would outlive the controllers in recipeMeasures_ that they point to.
IngredientFormWidget::~IngredientFormWidget() {
  // The rows go before the ratio texts they show.
  qDeleteAll(recipeRows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

SheetOptions IngredientFormWidget::sheetOptions() {
  return inventoryFormSheetOptions(u"ingredientForm"_s, Scale::sh(kMaxHeightShare));
}

// The cubit is a parameter by value and so lives in the coroutine's frame: it can still be closed
// after the sheet has ended, whether or not the form exists by then. The bool the sheet gives back
// is not used.
QCoro::Task<> IngredientFormWidget::show(QWidget* context,
                                         std::shared_ptr<IngredientDetailCubit> cubit,
                                         std::optional<IngredientModel> ingredient,
                                         std::vector<UnitModel> units,
                                         std::shared_ptr<TimerScheduler> timers) {
  auto* form = new IngredientFormWidget(cubit, std::move(ingredient), std::move(units));
  form->setTimers(std::move(timers));
  auto shown = BaseBottomSheet::show<bool>(context, form, sheetOptions());
  co_await std::move(shown);
  cubit->close();
}

QWidget* IngredientFormWidget::firstFocus() {
  return name_->input();
}

// Runs at the end of the constructor and again for a new language. Labels and hints are set in
// place, but the select and the recipe rows take their texts when they are created and are
// therefore rebuilt; typed texts stay in their controllers.
void IngredientFormWidget::retranslate() {
  title_->setText(editing_ ? t().inventory().invIngredientEditTitle()
                           : t().inventory().invIngredientCreateTitle());
  name_->frame()->setLabel(t().common().name());
  name_->input()->setPlaceholderText(t().inventory().invIngredientEnterName());
  cost_->frame()->setLabel(t().inventory().invIngredientCostPerUnit());
  cost_->input()->setPlaceholderText(t().inventory().invIngredientEnterCostPerUnit());
  purchaseFrame_->setLabel(t().inventory().invIngredientPurchaseMeasureUnit());
  warningStock_->frame()->setLabel(t().inventory().invIngredientWarningStock());
  warningStock_->input()->setPlaceholderText(t().inventory().invIngredientEnterWarningStock());
  sku_->frame()->setLabel(t().inventory().invIngredientSku());
  sku_->input()->setPlaceholderText(t().inventory().invIngredientEnterSku());
  activeLabel_->setText(t().inventory().invIngredientActive());
  recipeTitle_->setText(t().inventory().invIngredientRecipeMeasures());
  addRecipeText_->setText(t().inventory().invIngredientAddRecipeMeasure());
  save_->label()->setText(editing_ ? t().common().update() : t().common().create());
  buildPurchaseSelect();
  if (built_) buildRecipeRows();
}

// Empty means no error. The message waits for the first validate(), which sets purchaseChecked_,
// so a new form does not open with an error; from then on it follows the selection.
QString IngredientFormWidget::purchaseError() const {
  return purchaseChecked_ && !purchaseUnit_ ? t().inventory().invIngredientPurchaseMeasureRequired()
                                            : QString();
}

// Replaces the select with one made from units_ and purchaseUnit_. The new field is not yet in the
// tab chain, so a caller on a finished form has to run buildRecipeRows() next, which ends in
// orderTabs().
void IngredientFormWidget::buildPurchaseSelect() {
  // Must be read before the old select is hidden, because hiding a widget takes the focus from it.
  const bool hadFocus = purchaseSelect_ && purchaseSelect_->field()->hasFocus();
  if (purchaseSelect_) {
    purchaseHolder_->removeWidget(purchaseSelect_);
    purchaseSelect_->hide();
    // Deleted later, not now: a choice in this very select leads here through its onChanged, and
    // the object must survive until that call has returned.
    purchaseSelect_->deleteLater();
  }
  std::vector<SelectOption> options;
  for (const UnitModel& unit : units_)
    options.push_back({.label = unitDisplayName(unit), .value = unit.code.value_or(QString())});
  QPointer<IngredientFormWidget> self(this);
  purchaseSelect_ = new SelectBottomSheetWidget(
      {.hintText = t().inventory().invIngredientSelectPurchaseMeasureUnit(),
       .options = std::move(options),
       .value = purchaseUnit_ ? QVariant(*purchaseUnit_) : QVariant(),
       .showSearch = true,
       .height = 24,
       .fieldPadding = QMargins(),
       .onChanged = [self](const QVariant& value) {
         // An invalid value means that nothing was chosen; the purchase unit then stays as it was.
         if (self && value.isValid()) self->onPurchaseMeasureChanged(value.toString());
       }});
  purchaseSelect_->setObjectName(u"ingredientPurchaseSelect"_s);
  purchaseHolder_->addWidget(purchaseSelect_);
  // Shown now, not on the layout's queued show: the focus may move to it at once.
  if (purchaseHolder_->parentWidget()->isVisible()) purchaseSelect_->show();
  const QString error = purchaseError();
  purchaseFrame_->setError(!error.isEmpty(), error);
  if (hadFocus) purchaseSelect_->field()->setFocus(Qt::TabFocusReason);
}

// Offers a row the units no other row has taken, plus its own, so that a unit cannot be picked
// twice. With g, kg and lb offered and rows of g, kg and none, row 1 gets kg and lb, row 2 only
// lb.
std::vector<SelectOption> IngredientFormWidget::unitOptions(int rowIndex) const {
  std::vector<SelectOption> options;
  const std::optional<QString>& own = recipeMeasures_[rowIndex].unitCode;
  for (const UnitModel& unit : units_) {
    bool usedElsewhere = false;
    for (int i = 0; i < int(recipeMeasures_.size()); ++i)
      if (i != rowIndex && recipeMeasures_[i].unitCode == unit.code) usedElsewhere = true;
    if (unit.code == own || !usedElsewhere)
      options.push_back({.label = unitDisplayName(unit), .value = unit.code.value_or(QString())});
  }
  return options;
}

// Discards all rows and builds them anew from recipeMeasures_. The callbacks of a row hold its
// index, so each insertion, removal or change of unit has to be followed by this call, or a button
// would act on the wrong entry. Typed ratios survive, since their texts belong to the entries and
// not to the fields.
void IngredientFormWidget::buildRecipeRows() {
  // Ratios are relative to the purchase unit, whose own row comes first, so the section stays out
  // of sight until there is one.
  recipeSection_->setVisible(purchaseUnit_.has_value());
  auto* rowsColumn = static_cast<QVBoxLayout*>(recipeRows_->layout());
  // The rows go later: this may run inside a tap on one of their buttons.
  for (QWidget* row : recipeRows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (row->objectName().isEmpty()) continue;  // on its way out already
    // An outgoing row exists until the event loop deletes it; taken off the form here, its fields
    // do not stay attached next to those of the new rows.
    for (SingleTextField* field : row->findChildren<SingleTextField*>())
      field->state().attach(nullptr);
    rowsColumn->removeWidget(row);
    // The empty name marks the row as outgoing. Without it, a search for "recipeRow0" could find
    // the old row, which is still a child of recipeRows_, instead of the new one.
    row->setObjectName(QString());
    row->hide();
    row->deleteLater();
  }
  QPointer<IngredientFormWidget> self(this);
  for (int i = 0; i < int(recipeMeasures_.size()); ++i) {
    RecipeMeasureEntry& entry = recipeMeasures_[i];
    const bool first = i == 0;
    const bool locked = !entry.editable;
    // In the first row the unit is fixed in any case, but the ratio is fixed only if the row is in
    // the purchase unit. A loaded first measure in another unit keeps an editable ratio, unless it
    // is locked.
    const bool purchaseRow = first && entry.unitCode == purchaseUnit_;
    auto* row = new QWidget(recipeRows_);
    row->setObjectName(u"recipeRow%1"_s.arg(i));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Scale::px(Scale::w(12)));

    auto* unitBox = new QWidget;
    auto* unitHolder = new QVBoxLayout(unitBox);
    unitHolder->setContentsMargins(0, 0, 0, 0);
    auto* unit = new SelectBottomSheetWidget(
        {.hintText = t().inventory().invIngredientSelectMeasureUnit(),
         .options = unitOptions(i),
         .value = entry.unitCode ? QVariant(*entry.unitCode) : QVariant(),
         .height = 24,
         .fieldPadding = QMargins(),
         .onChanged = [self, i](const QVariant& value) {
           if (self && value.isValid()) self->chooseRecipeUnit(i, value.toString());
         }});
    unit->setObjectName(u"recipeUnit"_s);
    const bool unitEditable = !first && !locked;
    unit->field()->setEnabled(unitEditable);
    unitHolder->addWidget(unit);
    auto* unitFrame = new FormContainer(unitBox, {.enabled = unitEditable});
    unitFrame->setObjectName(u"recipeUnitFrame"_s);
    unitFrame->setError(entry.unitError.has_value(), entry.unitError);
    line->addWidget(unitFrame, 3, Qt::AlignTop);

    const bool ratioEditable = !purchaseRow && !locked;
    // The key comes from the controller's address and not from the row index, so the state of the
    // check stays with its measure when a row above it is removed and the indexes shift.
    const QString key = u"ratio:%1"_s.arg(quintptr(entry.ratioController.get()));
    auto* ratio = new SingleTextField(
        {.name = key,
         .controller = entry.ratioController.get(),
         .enabled = ratioEditable,
         .isRequired = false,
         .placeholder = t().inventory().invIngredientEnterRatio(),
         .validator = checks_.rule(key,
                                   [ratioEditable](const QString& text) -> std::optional<QString> {
                                     // A ratio the user cannot change is sent as it stands.
                                     if (!ratioEditable) return std::nullopt;
                                     // The ratio must be a number above 0: "0.5" passes, while
                                     // "0", "-1" and an empty text ask for a ratio.
                                     const std::optional<double> value = parseTypedDecimal(text);
                                     if (value && *value > 0) return std::nullopt;
                                     return t().inventory().invIngredientRatioRequired();
                                   }),
         .form = form_});
    ratio->setObjectName(u"recipeRatio"_s);
    ratio->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    KeypadKeys::selectsWhenFocused(ratio->input());
    ratio->input()->setEnabled(ratioEditable);
    // The new field knows nothing of an error its predecessor showed. Checking it again brings the
    // message back after a rebuild, while a row not checked so far stays quiet.
    if (checks_.shown(key)) ratio->state().validate();
    line->addWidget(ratio, 2, Qt::AlignTop);

    const int side = Scale::px(Scale::w(40));
    if (!first && !locked) {
      auto* icon = new SvgIcon(u"assets/icons/ic_remove_circle.svg"_s, {.width = 22, .height = 22});
      auto* remove = new InkwellWidget(icon, [self, i] {
        if (self) self->removeRecipeMeasure(i);
      });
      remove->setObjectName(u"recipeRemove"_s);
      remove->setFixedSize(side, side);
      line->addWidget(remove, 0, Qt::AlignTop);
    } else {
      // A blank of the button's size: the columns of all rows line up.
      auto* blank = new QWidget;
      blank->setFixedSize(side, side);
      line->addWidget(blank, 0, Qt::AlignTop);
    }
    rowsColumn->addWidget(row);
    // addRecipeMeasure() and chooseRecipeUnit() move the focus into a row right after the rebuild,
    // so it must not wait for the layout's queued show.
    if (recipeRows_->isVisible()) row->show();
  }
  orderTabs();
}

// Links the fields in the order they are seen, with the rows between the add button and the save
// button. Rebuilt widgets join the focus chain at its end, so the whole chain is set again after
// each rebuild.
void IngredientFormWidget::orderTabs() {
  std::vector<QWidget*> chain = {name_->input(),
                                 cost_->input(),
                                 purchaseSelect_->field(),
                                 warningStock_->input(),
                                 sku_->input(),
                                 active_,
                                 addRecipe_};
  for (int i = 0; i < int(recipeMeasures_.size()); ++i) {
    auto* row =
        recipeRows_->findChild<QWidget*>(u"recipeRow%1"_s.arg(i), Qt::FindDirectChildrenOnly);
    if (!row || row->isHidden()) continue;
    if (auto* unit = row->findChild<SelectBottomSheetWidget*>()) chain.push_back(unit->field());
    if (auto* ratio = row->findChild<SingleTextField*>()) chain.push_back(ratio->input());
    if (auto* remove = row->findChild<InkwellWidget*>(u"recipeRemove"_s)) chain.push_back(remove);
  }
  chain.push_back(save_);
  // setTabOrder() links one pair at a time, so the pairs have to be set from front to back, each
  // starting where the last one ended.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Keeps the first recipe row in step with the purchase unit and the units of the rows distinct.
// With rows kg, g, lb and a change to lb, the rows become lb at ratio 1, g, and one without a unit
// that keeps its ratio.
void IngredientFormWidget::onPurchaseMeasureChanged(const QString& code) {
  purchaseUnit_ = code;
  if (!recipeMeasures_.empty()) {
    // The first row stands for the purchase unit at ratio 1; its old text goes with it.
    const bool editable = recipeMeasures_.front().editable;
    // The field of the outgoing row still points to this controller until it is deleted, so the
    // controller is kept alive here although its entry is overwritten.
    retired_.push_back(recipeMeasures_.front().ratioController);
    recipeMeasures_.front() = {.unitCode = code,
                               .ratio = 1,
                               .editable = editable,
                               .ratioController = std::make_shared<TextController>(u"1"_s)};
  } else {
    recipeMeasures_.push_back({.unitCode = code,
                               .ratio = 1,
                               .editable = true,
                               .ratioController = std::make_shared<TextController>(u"1"_s)});
  }
  // Two measures of one unit would reach the server: the other row asks for a unit again.
  for (std::size_t i = 1; i < recipeMeasures_.size(); ++i)
    if (recipeMeasures_[i].unitCode == code) recipeMeasures_[i].unitCode.reset();
  // The select goes first: buildRecipeRows() ends in orderTabs(), which must link the new field
  // and not the one just hidden.
  buildPurchaseSelect();
  buildRecipeRows();
  purchaseSelect_->field()->setFocus(Qt::TabFocusReason);
}

// The new entry has neither unit nor ratio, and validate() fails until both are filled in or the
// row is removed. The focus goes to its unit, the first thing to choose.
void IngredientFormWidget::addRecipeMeasure() {
  recipeMeasures_.push_back({.ratioController = std::make_shared<TextController>()});
  buildRecipeRows();
  auto* row = recipeRows_->findChild<QWidget*>(u"recipeRow%1"_s.arg(recipeMeasures_.size() - 1),
                                               Qt::FindDirectChildrenOnly);
  if (auto* unit = row ? row->findChild<SelectBottomSheetWidget*>() : nullptr)
    unit->field()->setFocus(Qt::TabFocusReason);
}

void IngredientFormWidget::removeRecipeMeasure(int index) {
  // Row 0 stands for the purchase unit and cannot be removed; it changes only along with that
  // unit.
  if (index <= 0 || index >= int(recipeMeasures_.size())) return;
  // The key needs the controller's address, so the check is forgotten before the entry is erased.
  // The controller itself moves to retired_, as the old field still shows its text.
  checks_.forget(u"ratio:%1"_s.arg(quintptr(recipeMeasures_[index].ratioController.get())));
  retired_.push_back(recipeMeasures_[index].ratioController);
  recipeMeasures_.erase(recipeMeasures_.begin() + index);
  // Gives the remaining rows their new indexes: with row 1 of four removed, the former rows 2 and
  // 3 become 1 and 2, in their names as well as in their callbacks.
  buildRecipeRows();
  // The button that was pressed is on its way out with its row, so the focus needs a place that
  // remains.
  addRecipe_->setFocus(Qt::TabFocusReason);
}

void IngredientFormWidget::chooseRecipeUnit(int index, const QString& code) {
  if (index <= 0 || index >= int(recipeMeasures_.size())) return;
  RecipeMeasureEntry next = recipeMeasures_[index].copyWith(code);
  // The new unit answers a "unit required" message, so it goes at once and not at the next save.
  next.unitError.reset();
  recipeMeasures_[index] = std::move(next);
  // All rows are rebuilt, not just this one, because the unit taken here disappears from the
  // choices of the others and the one given up returns to them.
  buildRecipeRows();
  auto* row =
      recipeRows_->findChild<QWidget*>(u"recipeRow%1"_s.arg(index), Qt::FindDirectChildrenOnly);
  if (auto* ratio = row ? row->findChild<SingleTextField*>() : nullptr)
    ratio->input()->setFocus(Qt::TabFocusReason);
}

// Runs all the checks even after one has failed, so that the user sees every error at once. The
// fields are checked through the form, the purchase unit and the units of the rows by hand, as
// they are selects without a rule in checks_.
bool IngredientFormWidget::validate() {
  bool valid = checks_.validate(*form_);
  purchaseChecked_ = true;
  const QString error = purchaseError();
  purchaseFrame_->setError(!error.isEmpty(), error);
  valid = valid && error.isEmpty();
  bool rowsChanged = false;
  for (RecipeMeasureEntry& entry : recipeMeasures_) {
    std::optional<QString> unitError;
    if (!entry.unitCode) unitError = t().inventory().invIngredientMeasureUnitRequired();
    if (unitError) valid = false;
    if (unitError != entry.unitError) rowsChanged = true;
    entry.unitError = unitError;
  }
  // A rebuild is needed only if a unit error came or went. The ratio errors found above outlast
  // it, because buildRecipeRows() checks again the fields whose errors were shown.
  if (rowsChanged) buildRecipeRows();
  return valid;
}

void IngredientFormWidget::onSave() {
  if (busy_) return;
  // Set before the coroutine starts, so a second tap is ignored during the SKU test too, when the
  // button does not show its loading state yet. Each path that leaves the form open for another
  // try has to reset it.
  busy_ = true;
  run(save(), u"IngredientFormWidget::save"_s);
}

QCoro::Task<> IngredientFormWidget::save() {
  // The SKU rule returns skuError_, so a message from the last attempt would fail this validation
  // even after the SKU was changed.
  skuError_.reset();
  if (!validate()) {
    busy_ = false;
    co_return;
  }
  const QString sku = skuController_->text().trimmed();
  // The local copy keeps the cubit alive across the awaits below, even if the form that owns
  // cubit_ is destroyed in the meantime.
  std::shared_ptr<IngredientDetailCubit> cubit = cubit_;
  QPointer<IngredientFormWidget> self(this);
  // Only a new ingredient is tested, and only if it has a SKU, which is optional. An edited one is
  // sent without this test.
  if (!editing_ && !sku.isEmpty()) {
    const bool taken = co_await cubit->isDuplicateSku(sku);
    // Closed during the test: nothing is saved.
    if (!self || !self->mounted()) co_return;
    if (taken) {
      skuError_ = t().inventory().invIngredientSkuDuplicate();
      // Run again just to show the message: the SKU rule now returns skuError_ and marks the
      // field.
      validate();
      busy_ = false;
      co_return;
    }
  }
  saving_ = true;
  save_->setLoading(true);

  std::vector<inventory_gql::RecipeMeasure> measures;
  // The text in the field counts: "2.5" is sent as 2.5. If it does not parse, which a locked row
  // is allowed, the ratio the row was loaded with is sent, or 1 if it had none.
  for (const RecipeMeasureEntry& entry : recipeMeasures_) {
    if (!entry.unitCode) continue;
    const std::optional<double> typed = parseTypedDecimal(entry.ratioController->text());
    measures.push_back(
        {.measureUnitCode = *entry.unitCode, .ratio = typed.value_or(entry.ratio.value_or(1))});
  }
  // These three fields start unset and are filled only from a text that is not empty, so a blank
  // cost, warning stock or SKU is not sent as 0 or as an empty string.
  inventory_gql::GqlField<double> cost;
  if (!costController_->text().trimmed().isEmpty())
    cost = Ex::toCent(costController_->numberValue());
  inventory_gql::GqlField<double> warning;
  if (const QString text = warningStockController_->text().trimmed(); !text.isEmpty())
    if (std::optional<double> value = parseTypedDecimal(text)) warning = *value;
  inventory_gql::GqlField<QString> skuValue;
  if (!sku.isEmpty()) skuValue = sku;
  const QString name = nameController_->text().trimmed();
  const QString purchase = purchaseUnit_.value_or(QString());
  const bool active = active_->value();

  // Wrapped by guarded() because it touches the form after an await, during which the sheet may
  // have been closed and the form deleted. All that the request needs is read from the widgets
  // before that await.
  auto finish = guarded([this](bool accepted) {
    saving_ = false;
    save_->setLoading(false);
    if (accepted) {
      // Closing: a tap while the sheet slides away must not save again.
      Navigator::popOf(this);
      return;
    }
    // After a failure the form stays open with its input and the next tap may save again; after a
    // success busy_ stays set on purpose.
    busy_ = false;
    SnackBar::show(this, t().inventory().invIngredientSaveFailed(), timers_);
  });
  bool accepted = false;
  if (editing_) {
    accepted = co_await cubit->updateIngredient({.name = name,
                                                 .purchaseMeasureCode = purchase,
                                                 .costPerUnit = cost,
                                                 .warningStock = warning,
                                                 .sku = skuValue,
                                                 .recipeMeasures = std::move(measures),
                                                 .active = active,
                                                 .id = *ingredient_->id});
  } else {
    accepted = co_await cubit->createIngredient({.name = name,
                                                 .purchaseMeasureCode = purchase,
                                                 .costPerUnit = cost,
                                                 .warningStock = warning,
                                                 .sku = skuValue,
                                                 .recipeMeasures = std::move(measures),
                                                 .active = active});
  }
  finish(accepted);
}

}  // namespace zelmora
