/*
 * Runs the closing of the card batches as a chain of awaited steps: permission, method, tip shares
 * if the method distributes tips, then the batch close under a loading overlay. The method popup
 * and the tip sheet hand their results back by popping the navigator with a value; leaving without
 * one ends the run. Inside the sheet, taps and edits go to the bloc as events, and its states come
 * back through render, which updates totals and rows. The rows share the sheet's bloc, and a guard
 * flag keeps text written by code from returning as an edit.
 */
#include "app/presentation/features/shift/widgets/close_batch_sheet.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <any>

#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/data/models/payment_provider.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/shift/bloc/close_batch_bloc.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr std::chrono::milliseconds kBatchEntrance{200};

// Heights, paddings and radii go through the same scale as widths, which keeps shapes in
// proportion: the 40 by 40 initials box with a radius of 20 stays a circle.
int batchPx(double n) {
  return Scale::px(Scale::w(n));
}

// A phone's sheet: smaller texts, the share as wide as the person, a smaller amount.
bool phoneSheet() {
  return kitIsSmallDevice();
}
// Stretch of the share box against the person's 2: on a phone both get half of the row, elsewhere
// the share takes 5 parts of 7. The loading placeholders use the same value, so they stand where
// the rows will.
int shareFlex() {
  return phoneSheet() ? 2 : 5;
}

// Takes the first character of the first two words, so "anna maria lee" gives "AM", a single word
// gives one letter and an empty name gives nothing. Skipping empty parts matters: front() needs a
// part with at least one character.
QString initialsOf(const QString& name) {
  QString out;
  for (const QString& part : name.split(u' ', Qt::SkipEmptyParts))
    if (out.size() < 2) out += part.front().toUpper();
  return out;
}

}  // namespace

// ---- the method question ------------------------------------------------------------------------

ShiftMgmConfirmMethodWidget::ShiftMgmConfirmMethodWidget(Methods methods, MethodName name,
                                                         QWidget* parent)
    : QWidget(parent), source_(std::move(methods)), name_(std::move(name)) {
  setObjectName(u"confirmMethod"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = batchPx(16);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(batchPx(12));
  auto* title = new ThemedLabel(t().common().notification(), TextRole::titleLarge, this);
  title->setObjectName(u"confirmMethodTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* question = new ThemedLabel(t().common().closeAllBatchConfirm(), TextRole::bodyLarge, this);
  question->setObjectName(u"confirmMethodQuestion"_s);
  question->setAlignment(Qt::AlignCenter);
  question->setWordWrap(true);
  column->addWidget(question);
  list_ = new QVBoxLayout;
  list_->setSpacing(batchPx(8));
  column->addLayout(list_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(batchPx(12));
  ButtonOptions backOptions;
  backOptions.height = 48;
  backOptions.background = color(AppColors::disabled);
  back_ = new ButtonContainer(
      new ThemedLabel(t().common().back(), TextRole::labelLarge, color(AppColors::text)),
      [this] { Navigator::popOf(this); }, backOptions);
  back_->setObjectName(u"confirmMethodBack"_s);
  buttons->addWidget(back_, 1);
  confirm_ = new ButtonContainer(t().common().confirm(),
                                 [this] {
                                   // Without a selection there is no index into methods_, so the
                                   // press does nothing.
                                   if (!selected_) return;
                                   // A copy goes into the std::any, so the result does not depend
                                   // on this widget living on. Its type must stay the one
                                   // showConfirmMethodDialog awaits.
                                   const PaymentMethodModel method =
                                       methods_[std::size_t(*selected_)];
                                   if (Navigator* navigator = Navigator::of(this))
                                     navigator->pop(std::any(method));
                                 },
                                 {.height = 48});
  confirm_->setObjectName(u"confirmMethodConfirm"_s);
  confirm_->setDefaultFor(this);
  buttons->addWidget(confirm_, 1);
  column->addLayout(buttons);
  setMinimumWidth(batchPx(420));
  // Nothing is selected yet, so this pass leaves Confirm inactive until load has run after the
  // first layout.
  render();
  afterFirstLayout(this, [this] { load(); });
}

// Fills the methods from the source, an unset source counting as an empty list, and selects the
// first. A single method gets no row but is still selected, so Confirm can hand it on at once;
// with no method at all Confirm stays inactive.
void ShiftMgmConfirmMethodWidget::load() {
  methods_ = source_ ? source_() : std::vector<PaymentMethodModel>{};
  selected_ = methods_.empty() ? std::nullopt : std::optional<int>(0);
  // deleteLater keeps the old rows alive until control is back in the event loop; clearing the
  // vector right away keeps render from working on them.
  for (InkwellWidget* row : rows_) row->deleteLater();
  rows_.clear();
  // One method needs no choice.
  if (methods_.size() >= 2)
    for (std::size_t i = 0; i < methods_.size(); ++i) {
      auto* face = new QWidget;
      face->setObjectName(u"methodFace"_s);
      face->setAttribute(Qt::WA_StyledBackground);
      face->setFixedHeight(batchPx(44));
      auto* row = new QHBoxLayout(face);
      row->setContentsMargins(batchPx(12), 0, batchPx(12), 0);
      auto* label =
          new ThemedLabel(name_ ? name_(methods_[i]) : methods_[i].name.value_or(QString()),
                          TextRole::bodyLarge, face);
      // The name is data, so it is shown as plain text; a label left to detect the format could
      // read markup characters in it as rich text.
      label->setTextFormat(Qt::PlainText);
      row->addWidget(label, 1);
      auto* check = new SvgIcon(u"assets/icons/ic_check.svg"_s,
                                {.width = 20, .height = 20, .tint = color(AppColors::primary)});
      check->setObjectName(u"methodCheck"_s);
      row->addWidget(check);
      // The captured index is valid as long as rows and methods are replaced together, which load
      // does.
      auto* ink = new InkwellWidget(face, [this, i] { select(int(i)); });
      ink->setObjectName(u"method_%1"_s.arg(i));
      list_->addWidget(ink);
      rows_.push_back(ink);
    }
  render();
}

// An index outside the list keeps the current selection. With load choosing 0 for a non-empty
// list, selected_ is either empty or a valid index, and Confirm relies on that when it reads
// methods_.
void ShiftMgmConfirmMethodWidget::select(int index) {
  if (index < 0 || index >= int(methods_.size())) return;
  selected_ = index;
  render();
}

// Brings the rows and Confirm in line with selected_. For a single method rows_ is empty, so the
// loop does nothing and just the button changes.
void ShiftMgmConfirmMethodWidget::render() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool on = selected_ && std::size_t(*selected_) == i;
    QWidget* face = rows_[i]->child();
    face->setStyleSheet(u"#methodFace { background: %1; border-radius: %2px; }"_s
                            .arg(color(on ? AppColors::primaryLight : AppColors::fieldFill).name())
                            .arg(batchPx(8)));
    // The rows keep no pointer to their icon, so it is found by the object name load gave it; the
    // two names must match.
    if (auto* check = face->findChild<SvgIcon*>(u"methodCheck"_s)) check->setVisible(on);
  }
  confirm_->setInactive(!selected_);
}

QCoro::Task<std::optional<PaymentMethodModel>> ShiftManagementDialog::showConfirmMethodDialog(
    QWidget* context, ShiftMgmConfirmMethodWidget::Methods methods,
    ShiftMgmConfirmMethodWidget::MethodName name) {
  PopupOptions options;
  options.isDismissible = false;
  options.hasIconClose = false;
  options.padding = QMargins(0, 0, 0, 0);
  co_return co_await BasePopup::show<PaymentMethodModel>(
      context, new ShiftMgmConfirmMethodWidget(std::move(methods), std::move(name)), options);
}

// ---- an employee's share ------------------------------------------------------------------------

DistributeItem::DistributeItem(std::shared_ptr<CloseBatchBloc> bloc, Currency currency,
                               QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), currency_(currency) {
  setObjectName(u"distributeItem"_s);
  setFixedHeight(batchPx(54));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(batchPx(12));
  auto* person = new QHBoxLayout;
  person->setSpacing(batchPx(8));
  initials_ = new ThemedLabel(QString(), TextRole::titleSmall, this);
  initials_->setObjectName(u"distributeInitials"_s);
  initials_->setAlignment(Qt::AlignCenter);
  initials_->setFixedSize(batchPx(40), batchPx(40));
  initials_->setStyleSheet(u"#distributeInitials { background: %1; border-radius: %2px; }"_s
                               .arg(color(AppColors::fieldFill).name())
                               .arg(batchPx(20)));
  person->addWidget(initials_);
  name_ = new ThemedLabel(QString(), TextRole::bodyLarge, this);
  name_->setObjectName(u"distributeName"_s);
  name_->setTextFormat(Qt::PlainText);
  person->addWidget(name_, 1);
  row->addLayout(person, 2);
  const bool phone = phoneSheet();

  auto* box = new QWidget(this);
  box->setObjectName(u"distributeBox"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(
      u"#distributeBox { background: white; border: 1px solid %1; "
      "border-radius: %2px; }"_s.arg(color(AppColors::outline).name())
          .arg(batchPx(8)));
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(batchPx(12), 0, batchPx(12), 0);
  // The mask settings here and the suffix below both depend on this one flag, so another currency
  // needs a choice in both places.
  const bool dong = currency_ == Currency::vnd;
  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  input_ = new QLineEdit(box);
  input_->setObjectName(u"distributeTip"_s);
  makeBareInput(input_, phone ? 32 : 40);
  input_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  input_->setPlaceholderText(t().common().refundInputAmountHint());
  input_->setInputMethodHints(Qt::ImhDigitsOnly);
  bindTextInput(input_, controller_);
  boxRow->addWidget(input_, 1);
  auto* suffix = new ThemedLabel(dong ? u" đ"_s : u" $"_s, TextRole::titleLarge, box);
  suffix->setDesignSize(phone ? 32 : 40);
  boxRow->addWidget(suffix);
  row->addWidget(box, shareFlex());
  // Changes made while writing_ is set come from the row itself. Passing them on would send a
  // share just received from the state back to the bloc as if it had been typed.
  connect(controller_, &TextController::changed, this, [this] {
    if (!writing_) edited();
  });
}

// Reads the label, so a long name comes back elided; the full one is in the tooltip.
QString DistributeItem::name() const {
  return name_->text();
}

// Called for the row on each render of the sheet. Name and initials are written every time, the
// amount just when it differs from the last one this row knows.
void DistributeItem::setEmployee(const ShiftEmployee& employee) {
  employeeId_ = employee.id.value_or(QString());
  const QString full = employee.fullName();
  // A row that has not been laid out has no meaningful width yet, so the name is cut to no less
  // than 120 scaled units.
  name_->setText(name_->fontMetrics().elidedText(full, Qt::ElideRight,
                                                 std::max(name_->width(), batchPx(120))));
  name_->setToolTip(full);
  initials_->setText(initialsOf(full));
  const double tip = employee.tipAmount.value_or(0);
  // tip_ starts at -1, so the first call gets past this check even for a share of 0 and fills the
  // field.
  if (tip == tip_) return;
  tip_ = tip;
  writing_ = true;
  controller_->updateValue(convertDollar(tip));
  writing_ = false;
}

// typedTip turns the text into cents and, where the field has to show something else than what was
// typed, gives that text too. Writing it happens under the guard, so the correction does not start
// a second edit.
void DistributeItem::edited() {
  const TypedTip typed = typedTip(*bloc_, employeeId_, controller_->text(), currency_);
  if (typed.shownText) {
    writing_ = true;
    controller_->setText(*typed.shownText);
    writing_ = false;
  }
  // Stored before the event goes out: when the bloc answers with the same amount, setEmployee
  // finds it equal and leaves the field alone while the person types.
  tip_ = typed.cents;
  bloc_->add(UpdateEmployeeTipEvent{.employeeId = employeeId_, .tip = typed.cents});
}

// ---- the sheet ----------------------------------------------------------------------------------

CloseBatchBottomSheet::CloseBatchBottomSheet(std::shared_ptr<CloseBatchBloc> bloc,
                                             Currency currency,
                                             std::shared_ptr<TimerScheduler> timers,
                                             QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), currency_(currency), timers_(std::move(timers)) {
  setObjectName(u"closeBatchSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = batchPx(16);
  column->setContentsMargins(pad, batchPx(8), pad, pad);
  column->setSpacing(batchPx(12));
  stack_ = new QStackedWidget(this);

  // While loading: three rows, the checkbox row with its two placeholders, three employees.
  auto* loading = new QWidget;
  loading->setObjectName(u"loading"_s);
  auto* bars = new QVBoxLayout(loading);
  bars->setContentsMargins(0, 0, 0, 0);
  bars->setSpacing(batchPx(12));
  for (int i = 0; i < 3; ++i) {
    auto* line = new QHBoxLayout;
    line->addWidget(new basekit::Skeleton(batchPx(18), batchPx(160), Scale::r(4)));
    line->addStretch(1);
    line->addWidget(new basekit::Skeleton(batchPx(18), batchPx(80), Scale::r(4)));
    bars->addLayout(line);
  }
  auto* checkLine = new QHBoxLayout;
  checkLine->addWidget(new basekit::Skeleton(batchPx(24), batchPx(24), Scale::r(4)));
  checkLine->addWidget(new basekit::Skeleton(batchPx(18), batchPx(120), Scale::r(4)));
  checkLine->addStretch(1);
  bars->addLayout(checkLine);
  // The employees: the person and the share side by side, as the rows will stand.
  bars->addSpacing(batchPx(4));
  for (int i = 0; i < 3; ++i) {
    auto* employee = new QHBoxLayout;
    employee->setSpacing(batchPx(12));
    employee->addWidget(new basekit::Skeleton(batchPx(54), std::nullopt, Scale::r(8)), 2);
    employee->addWidget(new basekit::Skeleton(batchPx(54), std::nullopt, Scale::r(8)), shareFlex());
    bars->addLayout(employee);
  }
  bars->addStretch(1);
  // The loading page has to be added first and the content second, because render and shown go by
  // the indexes 0 and 1.
  stack_->addWidget(loading);

  auto* content = new QWidget;
  content->setObjectName(u"content"_s);
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, batchPx(4), 0);
  inner->setSpacing(batchPx(12));
  const bool phone = phoneSheet();
  const TextRole rowText = phone ? TextRole::bodyMedium : TextRole::bodyLarge;
  for (int i = 0; i < 3; ++i) {
    auto* line = new QHBoxLayout;
    titles_[i] = new ThemedLabel(QString(), rowText, content);
    values_[i] =
        new ThemedLabel(QString(), phone ? TextRole::titleSmall : TextRole::titleMedium, content);
    values_[i]->setObjectName(u"closeBatchValue%1"_s.arg(i));
    values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(titles_[i], 1);
    line->addWidget(values_[i]);
    inner->addLayout(line);
  }
  // The order must match the values render writes: sales at 0, credit tips at 1, the tips being
  // distributed at 2.
  titles_[0]->setText(t().shift().totalCreditSales());
  titles_[1]->setText(t().shift().creditTips());
  titles_[2]->setText(t().shift().totalTipsDistributing());
  auto* toggleLine = new QHBoxLayout;
  // The box's new value is ignored here. The press just sends an event, and render sets the box
  // from the state that follows, so the bloc stays the one source for the switch. The label beside
  // it sends the same event.
  check_ = new CheckBoxWidget(false, [this](bool) { bloc_->add(UpdateTipDistributeEvent{}); });
  check_->setObjectName(u"tipDistributionCheck"_s);
  toggleLine->addWidget(check_);
  auto* toggleText = new ThemedLabel(t().shift().tipDistribution(), rowText);
  auto* toggleLabel =
      new InkwellWidget(toggleText, [this] { bloc_->add(UpdateTipDistributeEvent{}); });
  toggleLabel->setObjectName(u"tipDistributionLabel"_s);
  // The label repeats the box's action, so it stays out of the Tab order instead of adding a
  // second stop for the same thing.
  toggleLabel->setFocusPolicy(Qt::NoFocus);
  toggleLine->addWidget(toggleLabel);
  toggleLine->addStretch(1);
  // Underlined in the text colour: the accent reads below 4.5:1 at this size.
  auto* equallyText = new ThemedLabel(t().common().equally(), TextRole::labelLarge);
  QFont underlined = equallyText->font();
  underlined.setUnderline(true);
  equallyText->setFont(underlined);
  equally_ = new InkwellWidget(equallyText, [this] { bloc_->add(EquallySplitTipEvent{}); });
  equally_->setObjectName(u"equally"_s);
  toggleLine->addWidget(equally_);
  inner->addLayout(toggleLine);
  employees_ = new QWidget(content);
  employeeColumn_ = new QVBoxLayout(employees_);
  employeeColumn_->setContentsMargins(0, 0, 0, 0);
  employeeColumn_->setSpacing(batchPx(8));
  inner->addWidget(employees_);
  auto* empty = new EmptyWidget(u"assets/images/normal_empty.png"_s, QString());
  empty->setObjectName(u"closeBatchEmpty"_s);
  empty_ = empty;
  inner->addWidget(empty_);
  inner->addStretch(1);
  stack_->addWidget(
      panelScroll("closeBatchScroll", content, "closeBatchContent", Qt::Vertical, stack_));
  stack_->setMinimumHeight(batchPx(360));
  column->addWidget(stack_, 1);

  close_ = new ButtonContainer(t().common().closeAllBatch(),
                               [this] {
                                 // Read at the moment of the press, so it carries what the bloc
                                 // holds by then. The std::any must contain a DistributionData,
                                 // the type showCloseBatchModal awaits.
                                 const DistributionData data = bloc_->getDistributionsData();
                                 if (Navigator* navigator = Navigator::of(this))
                                   navigator->pop(std::any(data));
                               },
                               {.height = 48});
  close_->setObjectName(u"closeAllBatches"_s);
  column->addWidget(close_);

  // The binding comes before the load event, so the states that event brings about find render
  // connected.
  bindState(this, *bloc_, [this](const CloseBatchState& state) { render(state); });
  afterFirstLayout(this, [this] { bloc_->add(GetCloseBatchDataEvent{}); });
}

// Closing the bloc here means each sheet needs one of its own; a shared one would stop for its
// other users as well. The rows are child widgets and go after this body, but their own shared
// pointers keep the bloc object alive until then.
CloseBatchBottomSheet::~CloseBatchBottomSheet() {
  bloc_->close();
}

QString CloseBatchBottomSheet::shown() const {
  return stack_->currentIndex() == 0 ? u"loading"_s : u"content"_s;
}

QStringList CloseBatchBottomSheet::rowTexts() const {
  QStringList out;
  for (int i = 0; i < 3; ++i) out << titles_[i]->text() + u' ' + values_[i]->text();
  return out;
}

// Runs for each state that arrives, so it has to be repeatable. Totals and visibility are set
// anew, rows are remade just when the employees change, and the two shown flags remember the
// previous state so that an entrance plays on appearing and not on every update.
void CloseBatchBottomSheet::render(const CloseBatchState& s) {
  // The initial status counts as loading, so the sheet opens on the placeholders even before the
  // load event is sent.
  const bool loading =
      s.status == CloseBatchStatus::loading || s.status == CloseBatchStatus::initial;
  stack_->setCurrentIndex(loading ? 0 : 1);
  // A failed load shows the same content with its zeros.
  const auto money = [this](double cents) {
    return formatCurrency(cents, {.currency = currency_});
  };
  values_[0]->setText(money(s.transactionTotalAmount));
  values_[1]->setText(money(s.tipTotal));
  values_[2]->setText(money(s.totalTipDistribute()));
  check_->setValue(s.tipDistribution);
  equally_->setVisible(s.tipDistribution);
  // Each appearance fades in; the rows also slide down from a fifth of their height above.
  if (s.tipDistribution && !equallyShown_) fadeSlideIn(equally_, kBatchEntrance, 0, timers_);
  // Updated on each pass: off to on plays the fade, on to on does not, and switching off and on
  // again plays it once more.
  equallyShown_ = s.tipDistribution;
  // With distribution on, either the rows or the empty picture shows, depending on whether there
  // are employees; with it off, both are hidden.
  const bool list = s.tipDistribution && !s.employees.empty();
  employees_->setVisible(list);
  empty_->setVisible(s.tipDistribution && s.employees.empty());
  // The ids are compared in order, so [a, b] becoming [b, a] rebuilds the rows, as does a person
  // added or removed. A changed tip leaves the ids equal, and the existing fields keep their focus
  // and caret. A missing id counts as an empty string.
  std::vector<QString> ids;
  for (const ShiftEmployee& e : s.employees) ids.push_back(e.id.value_or(QString()));
  if (ids != itemIds_) {
    for (DistributeItem* item : items_) {
      // The old row leaves the layout and is hidden at once, because deleteLater acts later and it
      // would otherwise still stand among the new rows. Deleting it directly would be risky, as
      // this render may follow from an edit in that very row.
      employeeColumn_->removeWidget(item);
      item->hide();
      item->deleteLater();
    }
    items_.clear();
    for (std::size_t i = 0; i < s.employees.size(); ++i) {
      auto* item = new DistributeItem(bloc_, currency_, employees_);
      item->setObjectName(u"distributeItem%1"_s.arg(i));
      employeeColumn_->addWidget(item);
      items_.push_back(item);
    }
    itemIds_ = std::move(ids);
    // The rows made now come after the switch and before the button in the Tab order.
    QWidget* previous = equally_;
    // Each input is chained behind the previous one. With no rows the loop is skipped and the
    // close button follows "Equally" directly.
    for (DistributeItem* item : items_) {
      QWidget::setTabOrder(previous, item->input());
      previous = item->input();
    }
    QWidget::setTabOrder(previous, close_);
  }
  // Indexing both lists together needs equal lengths. Equal ids mean equal counts, and a rebuild
  // makes one row per employee, so this must stay below the rebuild.
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->setEmployee(s.employees[i]);
  if (list && !listShown_) {
    // sizeHint is in scaled pixels, and dividing by the scale of one unit takes it back to design
    // units. At a scale of 1.5, rows 300 pixels high count as 200 and slide by 40.
    const double height = employees_->sizeHint().height() / Scale::w(1.0);
    fadeSlideIn(employees_, kBatchEntrance, 0.2 * height, timers_);
  }
  listShown_ = list;
}

QCoro::Task<std::optional<DistributionData>> ShiftManagementModal::showCloseBatchModal(
    QWidget* context, std::shared_ptr<CloseBatchBloc> bloc, Currency currency) {
  SheetOptions options;
  options.title = t().common().closeAllBatch();
  // On a small device the sheet takes between half and nine tenths of the window: 400 to 720 for a
  // window height of 800. Elsewhere the default constraints of the options stay.
  if (kitIsSmallDevice()) {
    const double height = Scale::instance().windowSize().height();
    options.boxConstraints = BoxConstraints{.minHeight = height * 0.5, .maxHeight = height * 0.9};
  }
  co_return co_await BaseBottomSheet::show<DistributionData>(
      context, new CloseBatchBottomSheet(std::move(bloc), currency), std::move(options));
}

// ---- the run ------------------------------------------------------------------------------------

QCoro::Task<> runCloseBatch(QPointer<QWidget> host, std::shared_ptr<ShiftManagementCubit> holder,
                            CloseBatchFlowDeps deps) {
  // The parameters are taken by value, so the callbacks in deps and the holder live in the
  // coroutine's frame across every await. The QPointer turns null when its widget is destroyed,
  // which can happen during each wait, so it is tested again after each dialog.
  if (!host || !holder || !deps.permission) co_return;
  const std::optional<QString> approval = co_await deps.permission(host);
  // A missing approval ends the run, but an empty one goes on: it is a grant without an approver
  // and is turned into no value at the batch close.
  if (!host || !approval) co_return;
  std::optional<PaymentMethodModel> method;
  if (deps.pickMethod)
    method = co_await deps.pickMethod(host);
  else
    method = co_await ShiftManagementDialog::showConfirmMethodDialog(host, deps.methods,
                                                                     deps.methodName);
  if (!host || !method) co_return;
  std::optional<DistributionData> distribution;
  // Other methods skip this block and close with no distribution. For a distributing method the
  // shares are required: a dismissed sheet, or deps with neither distribute nor sheetHolder,
  // leaves them empty and ends the run before the loader is shown.
  if (method->isTipDistribution) {
    if (deps.distribute)
      distribution = co_await deps.distribute(host);
    else if (deps.sheetHolder)
      distribution = co_await ShiftManagementModal::showCloseBatchModal(
          host, deps.sheetHolder(), deps.currency ? deps.currency() : Currency::usd);
    if (!host || !distribution) co_return;
  }
  // Shown already: left as it is.
  LoadingOverlay::instance().show(host);
  // A method without a provider goes through the same lookup with an empty name, so the batch
  // close gets a provider value in either case.
  const PaymentProviderMethod provider = fromMethodNameWithFallback(
      method->provider ? method->provider->method : std::optional<QString>());
  co_await holder->batchClose(
      [host](std::optional<QString> error) {
        // Hidden before the host is tested, because the overlay is a shared instance: returning
        // first would leave it up after the screen has gone.
        LoadingOverlay::instance().hide();
        if (!host) return;
        // The error itself is not shown.
        if (!error)
          ToastContainer::showSuccess(host, t().common().closeBatchSuccess(),
                                      t().common().notification());
        else
          ToastContainer::showError(host, t().common().somethingWentWrong(),
                                    t().common().notification());
      },
      std::move(distribution), provider,
      approval->isEmpty() ? std::nullopt : std::optional<QString>(*approval));
}

}  // namespace zelmora
