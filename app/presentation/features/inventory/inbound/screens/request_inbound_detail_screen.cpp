/*
 * Shows one inbound request with its parties, lines and totals, and the sheet where the quantities
 * actually received are typed in and confirmed. Both views are built once and then filled by their
 * render from the state of one shared RequestInboundDetailBloc. User actions go the other way, as
 * events added to that bloc, and the outcome of a status change or a confirmation comes back
 * through a callback that ends the loading state and shows a toast. The sheet's starting
 * quantities must be requested before it is built, because its fields read them in the
 * constructor.
 */
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/common/di/app_handler.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/describe_trans_type_widget.h"
#include "app/presentation/features/inventory/common/widgets/transaction_quantity_widget.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_detail_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/request_inbound_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/request_status_colors.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using inventory::RequestTransactionStatusEnum;
using namespace inbound_detail;

namespace {

// Takes over the layout and the widgets in it. The style rule is bound to the object name, so the
// white face and round corners stay on the box and don't spread to its children.
QWidget* card(QLayout* content) {
  auto* box = new QWidget;
  box->setObjectName(u"requestCard"_s);
  box->setAttribute(Qt::WA_StyledBackground, true);
  box->setStyleSheet(u"#requestCard { background: #FFFFFF; border-radius: 12px; }"_s);
  box->setLayout(content);
  return box;
}

// The unit name of a line's measure: the material by id, its recipe measure by code, that
// measure's unit; empty where a step finds nothing.
QString unitNameOf(const TransactionItemModel& line,
                   const std::vector<IngredientModel>& materials) {
  for (const IngredientModel& material : materials) {
    if (material.id != line.ingredientId) continue;
    // value_or hands back a temporary list, which lives until the loop ends, so the reference to a
    // measure is good inside the loop.
    for (const auto& measure :
         material.recipeMeasures.value_or(std::vector<IngredientRecipeMeasureModel>{}))
      if (measure.measureUnitCode == line.measureUnitCode && measure.measureUnit)
        return measure.measureUnit->name.value_or(QString());
    // The first material with the id decides: if it has no matching measure, the name is empty and
    // later materials are not tried.
    return {};
  }
  return {};
}

}  // namespace

namespace confirm_quantity {

double actualQuantityOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // Half-typed input such as an empty field or a lone "." is not a number and counts as 0, so the
  // bloc gets a value after each edit.
  if (!ok || !std::isfinite(value) || value < 0) return 0;
  // Rounds to six decimals: 1.2345678 becomes 1234567.8, then 1234568, then 1.234568.
  return std::round(value * 1e6) / 1e6;
}

// Makes one row per request line from the state held at this moment. Later states only update
// these rows and don't add or remove them, so the request has to be loaded before the sheet opens.
ConfirmQuantityBottomSheet::ConfirmQuantityBottomSheet(
    std::shared_ptr<RequestInboundDetailBloc> bloc, QWidget* parent)
    : ScreenBase(parent), bloc_(std::move(bloc)) {
  setObjectName(u"confirmQuantitySheet"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The lines scroll within the sheet's 70 %; the buttons stay under them.
  auto* rows = new QWidget;
  rows->setObjectName(u"confirmQuantityRows"_s);
  auto* column = new QVBoxLayout(rows);
  // In line with the title; the phone's sheets keep the narrower phone margin.
  const int side = Scale::px(Scale::w(AppHandler::instance().isSmallDevice() ? 16 : 26));
  column->setContentsMargins(side, 0, side, 0);
  const RequestInboundDetailState& state = bloc_->state();
  // A copy of the lines; with no request loaded it is empty and the sheet shows just its buttons.
  const auto lines =
      state.transactionDetail
          ? state.transactionDetail->ingredients.value_or(std::vector<TransactionItemModel>{})
          : std::vector<TransactionItemModel>{};
  // One validator serves all the fields and belongs to the sheet. It lets through digits with at
  // most one dot, so "12.", ".5" and an empty field can be typed, but no sign or exponent.
  auto* validator =
      new QRegularExpressionValidator(QRegularExpression(u"^[0-9]*\\.?[0-9]*$"_s), this);
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TransactionItemModel& line = lines[i];
    if (i > 0) column->addWidget(new SeparatorWidget(1, color(AppColors::disabled), false));
    auto* row = new QHBoxLayout;
    // The materials are dereferenced without a check, so the state must hold them whenever there
    // are lines.
    const QString unit = unitNameOf(line, *state.ingredients);
    auto* name = new ThemedLabel(line.ingredientName.value_or(QString()) +
                                     (unit.isEmpty() ? QString() : u" ("_s + unit + u")"_s),
                                 TextRole::bodyLarge);
    row->addWidget(name, 2);
    row->addWidget(new ThemedLabel(t().inventory().invStockQty() + u": "_s +
                                       InventoryUtil::formatQty(line.requestQuantity.value_or(0)),
                                   TextRole::bodyMedium),
                   1);
    row->addWidget(new ThemedLabel(t().inventory().invStockActualQty(), TextRole::bodyMedium));
    auto* field = new QLineEdit;
    field->setObjectName(u"actualQuantity"_s);
    field->setValidator(validator);
    // Kept as its own string because the edit handler below captures it by value; the line itself
    // is gone once the constructor returns.
    const QString id = line.ingredientId.value_or(QString());
    // Keyed by material id, not by row. A material with no held quantity starts at 0.
    const auto held = state.ingredientActualQuantities.find(id);
    field->setText(InventoryUtil::formatQty(
        held != state.ingredientActualQuantities.end() ? held->second : 0));
    field->setMinimumHeight(Theme::kMinTouchTarget);
    // textEdited fires for the user's typing and not for setText. As render doesn't write the text
    // back either, a half-typed "1." stays as it is while the bloc already holds 1.
    connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
      bloc_->add(UpdateIngredientActualQuantityEvent{id, actualQuantityOf(text)});
    });
    // Return takes the same path as the button, and confirm checks the quantities itself.
    connect(field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    row->addWidget(field, 1);
    column->addLayout(row);
    auto* figures = new TransactionQuantityWidget;
    figures->hide();  // until the source's record of the material is known
    column->addWidget(figures);
    // figures_ and fields_ grow together, one entry per line in the lines' order; render relies on
    // that to pair them by index.
    figures_.push_back(figures);
    // Chains the fields so that Tab goes down from one quantity to the next.
    if (previous) setTabOrder(previous, field);
    previous = field;
    fields_.push_back(field);
  }
  column->addStretch(1);
  auto* scroll = new TransparentScrollArea(rows);
  // Keeps the scroll area out of the Tab order, so focus doesn't stop on it between the fields and
  // the buttons.
  scroll->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll, 1);
  buttons_ = new ConfirmationButtonGroupWidget([this] { confirm(); });
  outer->addWidget(buttons_);
  // Bound last because render uses the buttons, the fields and the figures made above.
  bindState(this, *bloc_, [this](const RequestInboundDetailState& s) { render(s); });
}

// Reads back the mark that render leaves on the field; a field not yet rendered has no such
// property and gives false. The line must be a valid row index.
bool ConfirmQuantityBottomSheet::isOutlined(int line) const {
  return fields_.at(static_cast<std::size_t>(line))->property("short").toBool();
}

// Brings the button, the stock figures and the field borders in line with a new state, leaving the
// typed text alone.
void ConfirmQuantityBottomSheet::render(const RequestInboundDetailState& state) {
  // Set before the early return below, so the button also follows a state without a request.
  buttons_->confirmButton()->setInactive(
      !RequestInboundDetailStateX::validateConfirmQuantity(state));
  if (!state.transactionDetail) return;
  const bool leaves = RequestInboundDetailStateX::isFormWarehouse(state);
  const IngredientTransactionMap stock = RequestInboundDetailStateX::mapIngredients(state);
  const auto lines =
      state.transactionDetail->ingredients.value_or(std::vector<TransactionItemModel>{});
  // Bounded by both lists, since the rows date from the constructor and the lines from the new
  // state: with three rows and two lines, the third row is left untouched.
  for (std::size_t i = 0; i < fields_.size() && i < lines.size(); ++i) {
    const QString id = lines[i].ingredientId.value_or(QString());
    // Stays empty when the stock map lacks the material, so the comparison can tell "no record"
    // from a stock of 0.
    std::optional<double> inStock;
    for (const auto& [key, material] : stock)
      if (key == id) inStock = material.inStockQty;
    const auto actual = state.ingredientActualQuantities.find(id);
    const std::optional<double> value = actual == state.ingredientActualQuantities.end()
                                            ? std::nullopt
                                            : std::optional<double>(actual->second);
    // Stock limits the quantity only when isFormWarehouse holds for the request; otherwise no
    // field is marked, however large its number.
    const bool isShort = leaves && !InventoryUtil::compareStockQty(inStock, value);
    bool recorded = false;
    if (state.ingredientQuantities)
      for (const IngredientQuantityItemModel& row : *state.ingredientQuantities)
        recorded = recorded || row.ingredientId == id;
    for (const auto& [key, material] : stock)
      if (key == id)
        figures_[i]->setQuantities(
            {material.inStockQty, material.lostQty, material.defectiveQty, material.requestedQty});
    // Both sources are needed: a quantity record for this very material and a stock map that isn't
    // empty.
    figures_[i]->setVisible(recorded && !stock.empty());
    QLineEdit* field = fields_[i];
    // The property carries the result for isOutlined; the style sheet carries it for the eye.
    field->setProperty("short", isShort);
    field->setStyleSheet(isShort
                             ? u"QLineEdit { border: 2px solid #B93A0B; border-radius: 8px; }"_s
                             : u"QLineEdit { border: 1px solid #7D848B; border-radius: 8px; }"_s);
  }
}

// Sends the quantities and waits for the answer in the callback. The check is repeated here
// because Return in a field gets here without passing the button.
void ConfirmQuantityBottomSheet::confirm() {
  if (!RequestInboundDetailStateX::validateConfirmQuantity(bloc_->state())) return;
  showLoading();
  // Loading starts before the event is added, so the callback has something to end whenever it
  // comes. On an error the sheet stays open with the quantities still in the fields.
  bloc_->add(ConfirmQuantityEvent{guarded([this](std::optional<QString> error) {
    hideLoading();
    if (error) {
      ToastContainer::showError(this, t().inventory().invMessagesConfirmQuantityFailed(),
                                t().common().notification());
      return;
    }
    ToastContainer::showSuccess(this, t().inventory().invMessagesConfirmQuantitySuccess(),
                                t().common().notification());
    // The toast comes first, while the sheet is still in place to be its context; closing is the
    // last step.
    if (Navigator* navigator = Navigator::of(this)) navigator->pop();
  })});
}

}  // namespace confirm_quantity

// Builds the empty page; render fills it and showEvent asks for the data. The code passed in
// serves as the title until the request brings its own, and a null scheduler is replaced by Qt
// timers.
RequestInboundDetailScreen::RequestInboundDetailScreen(
    QString id, QString code, std::shared_ptr<RequestInboundDetailBloc> bloc,
    InventorySection section, std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : ScreenBase(parent),
      id_(std::move(id)),
      code_(std::move(code)),
      bloc_(std::move(bloc)),
      section_(section),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  setObjectName(u"requestInboundDetailScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Made before the app bar, which takes it as its trailing widget.
  pen_ = new ActionButton(u"assets/icons/ic_pencil.svg"_s,
                          [this] { run(modify(), u"RequestInboundDetailScreen.modify"_s); });
  pen_->setObjectName(u"requestPen"_s);
  appBar_ = new TabletAppBar(code_, {.onBack =
                                         [this] {
                                           // The list reloads whatever happened here.
                                           if (Navigator* navigator = Navigator::of(this))
                                             navigator->pop(std::any(true));
                                         },
                                     .trailing = pen_});
  column->addWidget(appBar_);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page scrolls with its table: Tab goes from the pen to the lines, then to the actions.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* body = new QWidget;
  auto* cards = new QVBoxLayout(body);
  const int margin = Scale::px(Scale::w(16));
  cards->setContentsMargins(margin, margin, margin, margin);
  cards->setSpacing(margin);

  auto* info = new QVBoxLayout;
  auto* head = new QHBoxLayout;
  type_ = new ThemedLabel(QString(), TextRole::titleLarge);
  status_ = new ThemedLabel(QString(), TextRole::labelLarge);
  status_->setObjectName(u"requestStatusBadge"_s);
  // render colours the badge through the palette's Window role, which a label paints only when it
  // fills its own background.
  status_->setAutoFillBackground(true);
  status_->setContentsMargins(Scale::px(Scale::w(10)), Scale::px(Scale::w(4)),
                              Scale::px(Scale::w(10)), Scale::px(Scale::w(4)));
  head->addWidget(type_, 1);
  head->addWidget(status_);
  info->addLayout(head);
  route_ = new DescribeTransTypeWidget;
  route_->setObjectName(u"requestRoute"_s);
  info->addWidget(route_);
  date_ = new ThemedLabel(QString(), TextRole::bodyLarge);
  date_->setObjectName(u"requestExecDate"_s);
  info->addWidget(date_);
  infoCard_ = card(info);
  cards->addWidget(infoCard_);

  auto* materials = new QVBoxLayout;
  table_ = new QTableWidget;
  table_->setObjectName(u"requestLines"_s);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  // Without this, Tab would walk through the cells instead of leaving the table for the action
  // buttons.
  table_->setTabKeyNavigation(false);
  table_->setMinimumHeight(Scale::px(Scale::w(200)));
  materials->addWidget(table_);
  auto* summary = new QVBoxLayout;
  // The value label is passed as a reference to the pointer, so the member itself is set and
  // render can fill it later.
  const auto summaryRow = [&](const QString& label, ThemedLabel*& value, const QString& name) {
    auto* row = new QHBoxLayout;
    row->addWidget(new ThemedLabel(label, TextRole::titleSmall, color(AppColors::disabledLabel)),
                   1);
    value = new ThemedLabel(QString(), TextRole::titleSmall);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    summary->addLayout(row);
  };
  summaryRow(t().inventory().numberOfIngredient(), count_, u"requestLineCount"_s);
  summaryRow(t().inventory().totalValue(), total_, u"requestTotalValue"_s);
  auto* summaryBox = new QWidget;
  summaryBox->setObjectName(u"requestSummary"_s);
  summaryBox->setAttribute(Qt::WA_StyledBackground, true);
  summaryBox->setStyleSheet(u"#requestSummary { background: #FEE3D6; border-radius: 8px; }"_s);
  summaryBox->setLayout(summary);
  materials->addWidget(summaryBox);
  cards->addWidget(card(materials));
  cards->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  // Sits below the scroll area, not in it, so the actions stay in view however long the request
  // is. render picks the buttons: reject and approve for a requested one, confirm for an approved
  // one.
  actions_ = new QWidget;
  auto* bar = new QHBoxLayout(actions_);
  bar->setContentsMargins(margin, Scale::px(Scale::w(8)), margin, Scale::px(Scale::w(8)));
  reject_ = new ButtonContainer(
      t().inventory().invActionsReject(),
      [this] { run(changeStatus(false), u"RequestInboundDetailScreen.reject"_s); },
      {.height = 40, .background = color(AppColors::primaryLight)});
  reject_->setObjectName(u"rejectRequest"_s);
  reject_->label()->setTextColor(color(AppColors::destructive));
  approve_ = new ButtonContainer(
      t().inventory().invActionsApprove(),
      [this] { run(changeStatus(true), u"RequestInboundDetailScreen.approve"_s); }, {.height = 40});
  approve_->setObjectName(u"approveRequest"_s);
  confirm_ = new ButtonContainer(
      t().inventory().invActionsConfirm(),
      [this] { run(openConfirmation(), u"RequestInboundDetailScreen.confirm"_s); }, {.height = 40});
  confirm_->setObjectName(u"confirmRequest"_s);
  bar->addWidget(reject_, 1);
  bar->addWidget(approve_, 1);
  bar->addWidget(confirm_, 1);
  column->addWidget(actions_);
  // Comes after the last widget is made, since render touches nearly all of them.
  bindState(this, *bloc_, [this](const RequestInboundDetailState& s) { render(s); });
}

// Drops a first load that is still waiting when the screen closes.
RequestInboundDetailScreen::~RequestInboundDetailScreen() {
  firstLoad_.cancel();
}

QWidget* RequestInboundDetailScreen::firstFocus() {
  return backFocusOf(appBar_);
}

// A screen can be shown many times, but started_ lets just the first showing load the request. The
// zero wait moves the load out of the show event, and the guarded pointer covers a screen
// destroyed before it runs.
void RequestInboundDetailScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  if (started_) return;
  started_ = true;
  QPointer<RequestInboundDetailScreen> self(this);
  firstLoad_ = timers_->callAfter(std::chrono::milliseconds(0), [self] {
    if (self) self->bloc_->add(GetRequestInboundDetailEvent{self->id_});
  });
}

// Redraws the page from the state alone, rebuilding the table from scratch, so it can run any
// number of times and in any order of states.
void RequestInboundDetailScreen::render(const RequestInboundDetailState& state) {
  const auto& detail = state.transactionDetail;
  appBar_->titleLabel()->setFullText(detail && detail->code ? *detail->code : code_);
  const bool requested = detail && detail->status == RequestTransactionStatusEnum::requested;
  // Comparing with false is stricter than negating: when it is unknown whether a party was
  // deleted, the optional is empty, not equal to false, and the pen stays hidden. The route
  // further down treats the same unknown as not deleted.
  pen_->setVisible(requested && detail->deletedSource == false &&
                   detail->deletedDestination == false);
  infoCard_->setVisible(detail.has_value());
  actions_->setVisible(detail && detail->status);
  reject_->setVisible(requested);
  approve_->setVisible(requested);
  confirm_->setVisible(detail && detail->status == RequestTransactionStatusEnum::approved);
  // The info card is hidden by now, so its labels can keep old text; the table and the totals stay
  // visible and must be emptied.
  if (!detail) {
    table_->setRowCount(0);
    count_->clear();
    total_->clear();
    return;
  }
  type_->setText(detail->transactionType ? inventory::title(*detail->transactionType) : QString());
  const auto look = request_list::statusLook(detail->status);
  status_->setText(detail->status ? inventory::title(*detail->status) : QString());
  QPalette badge = status_->palette();
  badge.setColor(QPalette::Window, QColor::fromRgb(look.face));
  status_->setPalette(badge);
  status_->setTextColor(QColor::fromRgb(look.text));
  route_->setParties({.type = detail->transactionType,
                      .sourceText = detail->sourceName.value_or(QString()),
                      .destinationText = detail->destinationName.value_or(QString()),
                      .deletedSource = detail->deletedSource.value_or(false),
                      .deletedDestination = detail->deletedDestination.value_or(false),
                      .showLabels = true});
  // The dash remains when the date is missing or can't be parsed. Otherwise local time is shown:
  // 22:30 UTC on March 5 reads "03/06/2024, 05:30" in 2024 at UTC+7.
  QString date = u"-"_s;
  if (detail->execDate)
    if (const auto parsed = DateTime::tryParse(detail->execDate->toStdString()))
      date = parsed->toQDateTime().toLocalTime().toString(u"MM/dd/yyyy, HH:mm"_s);
  date_->setText(t().inventory().execDate() + u"  "_s + date);

  // The actual quantity gets a column from approval on, giving five columns instead of four. The
  // cells below test the same flag, so headers and cells must change together.
  const bool showActual = detail->status == RequestTransactionStatusEnum::approved ||
                          detail->status == RequestTransactionStatusEnum::confirmed;
  QStringList headers{t().common().ingredient(), t().common().quantity()};
  if (showActual) headers << t().inventory().invStockActualQty();
  headers << t().inventory().unitCost() << t().common().printerTotal();
  const auto lines = detail->ingredients.value_or(std::vector<TransactionItemModel>{});
  // clear drops the header labels along with the cells, which is why they are set again on each
  // render, after the column count that makes room for them.
  table_->clear();
  table_->setColumnCount(static_cast<int>(headers.size()));
  table_->setHorizontalHeaderLabels(headers);
  table_->setRowCount(static_cast<int>(lines.size()));
  double sum = 0;
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const TransactionItemModel& line = lines[static_cast<std::size_t>(r)];
    // Counts up with each cell, so the later cells move right by one when the actual quantity is
    // shown.
    int c = 0;
    const auto cell = [&](const QString& text, Qt::Alignment align) {
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(align | Qt::AlignVCenter);
      // The table takes ownership of the item, and clear or a smaller row count deletes it.
      table_->setItem(r, c++, item);
    };
    cell(line.ingredientName.value_or(QString()) + u"\n"_s + unitNameOf(line, *state.ingredients),
         Qt::AlignLeft);
    cell(formatNumber(line.requestQuantity.value_or(0)), Qt::AlignHCenter);
    if (showActual) cell(formatNumber(line.actualQuantity.value_or(0)), Qt::AlignHCenter);
    cell(formatCurrency(line.unitCost.value_or(0)), Qt::AlignHCenter);
    cell(formatCurrency(line.total.value_or(0)), Qt::AlignRight);
    // Adds up the totals the lines carry, not quantity times unit cost; a missing one counts as 0.
    // Totals of 120, none and 30.5 give 150.5.
    sum += line.total.value_or(0);
  }
  // Each column as wide as its widest cell within 60 to 200 units; the table scrolls sideways
  // when they are wider than the card.
  table_->resizeColumnsToContents();
  // At a scale of 1, a column that needs 45 pixels gets 60 and one that needs 260 gets 200.
  const int narrowest = Scale::px(Scale::w(60));
  const int widest = Scale::px(Scale::w(200));
  for (int c = 0; c < table_->columnCount(); ++c)
    table_->setColumnWidth(c, std::clamp(table_->columnWidth(c), narrowest, widest));
  // Has to follow the widths, because a name that wraps in a narrowed column needs a taller row.
  table_->resizeRowsToContents();
  // The number of lines, not the sum of their quantities.
  count_->setText(formatNumber(static_cast<double>(lines.size())));
  total_->setText(formatCurrency(sum));
}

// Finishes as soon as the event is added; the outcome arrives later in the callback, which
// therefore holds its own copy of approve to choose the right message.
QCoro::Task<> RequestInboundDetailScreen::changeStatus(bool approve) {
  showLoading();
  bloc_->add(UpdateStatusRequestInboundEvent{
      guarded([this, approve](std::optional<QString> error) {
        hideLoading();
        const auto& texts = t().inventory();
        if (error)
          ToastContainer::showError(
              this, approve ? texts.invInboundApproveFailed() : texts.invInboundRejectFailed(),
              t().common().notification());
        else
          ToastContainer::showSuccess(
              this, approve ? texts.invInboundApproveSuccess() : texts.invInboundRejectSuccess(),
              t().common().notification());
      }),
      approve ? RequestTransactionStatusEnum::approved : RequestTransactionStatusEnum::rejected});
  // Nothing is awaited here; this statement is what makes the function a coroutine that run can
  // take like the other actions.
  co_return;
}

// The starting quantities are requested first, because the sheet copies them into its fields while
// it is built. Both work on the same bloc, so what is confirmed there also reaches this screen's
// render.
QCoro::Task<> RequestInboundDetailScreen::openConfirmation() {
  bloc_->add(InitIngredientActualQuantityEvent{});
  co_await InventoryModal::showConfirmQuantity(this, bloc_);
}

// Opens the editor and reads the request again if something was saved. Does nothing until a
// request is loaded.
QCoro::Task<> RequestInboundDetailScreen::modify() {
  const auto& detail = bloc_->state().transactionDetail;
  if (!detail) co_return;
  // The screen may be gone by the time the editor closes, so after the await it is reached only
  // through this pointer.
  QPointer<RequestInboundDetailScreen> self(this);
  // The editor takes the whole request, its lines included.
  auto request = std::make_shared<const RequestTransactionDetailModel>(*detail);
  const auto result = co_await section_.push<bool>(
      RouteSettings{InventoryRouteName::inboundModify, RequestInboundModifyArgs{request, {}}});
  // An editor closed without a result gives an empty value, which is not equal to true, so the
  // request is reloaded only after an explicit true.
  if (self && result == true) {
    self->bloc_->add(SetModifiedEvent{});
    self->bloc_->add(GetRequestInboundDetailEvent{self->id_});
  }
}

// Ties the route to the screen; the bloc is handed in by the section's routes and shared with the
// screen.
void registerInboundDetailPage(InventoryRoutes& routes) {
  routes.setPage<RequestInboundDetailBloc>(
      InventoryRouteName::inboundDetail,
      [](std::shared_ptr<RequestInboundDetailBloc> bloc, const InventorySection& section,
         const RouteSettings& settings) -> QWidget* {
        // The pointer form of any_cast gives null for arguments of another type instead of
        // throwing, and the builder then returns no page.
        const auto* args = std::any_cast<RequestInboundDetailArgs>(&settings.arguments);
        if (!args) return nullptr;
        return new RequestInboundDetailScreen(args->id, args->code, std::move(bloc), section);
      });
}

}  // namespace zelmora
