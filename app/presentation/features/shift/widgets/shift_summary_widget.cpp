/*
 * Turns the holder's shift state into a column of money rows and drives a pay out from the same
 * panel. A state change leads to render, which discards the value rows, builds new ones from the
 * shift and refills the one long-lived withdrawals tile, so that tile keeps its fold. A tap on the
 * pay-out button goes through payOut, which waits for the password check and then the sheet; the
 * sheet's result comes back to paidOut, which sends the automatic voucher and starts the success
 * dialog. Amounts stay in cents and positive in the data; the minus sign is added only for
 * display. Widgets must exist before the state is bound, and code resumed after a wait first
 * checks that the panel is still alive.
 */
#include "app/presentation/features/shift/widgets/shift_summary_widget.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/sheets/cash_out_bottom_sheet.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int summaryPx(double n) {
  return Scale::px(Scale::w(n));
}

// The net-café member deduction's line reads the same in both languages.
const QString kDeductLabel = u"Trừ tiền hội viên ZUzu"_s;
constexpr std::chrono::milliseconds kArrowTurn{200};

// Paid-out money shows with a minus sign; nothing reads 0, not -0.
double negated(double cents) {
  // -0.0 also compares equal to 0, so it too comes out as plain 0; 1250 becomes -1250.
  return cents == 0 ? 0 : -cents;
}

}  // namespace

QString customPaymentName(const ShiftPayment& payment,
                          const std::vector<PaymentMethodModel>& methods) {
  // Only a missing text gives "Custom"; a text that is present but empty goes on to the lookup.
  if (!payment.rawPaymentMethod) return u"Custom"_s;
  QString text = *payment.rawPaymentMethod;
  // The prefix guarantees a second piece: "custom-voucher-2" splits into "custom", "voucher", "2"
  // and leaves "voucher". Whatever follows a second dash is dropped before the lookup.
  if (text.startsWith(u"custom-"_s)) text = text.split(u'-').value(1);
  for (const PaymentMethodModel& method : methods) {
    if (method.type != PaymentMethodTypeEnum::custom) continue;
    // The code or the name may match, and the first hit in the shop's order wins. A method found
    // by its code may have no name, in which case the searched text is shown.
    if (method.code != text && method.name != text) continue;
    return method.name.value_or(text);
  }
  return text;
}

// ---- withdrawals --------------------------------------------------------------------------------

RowReasonWidget::RowReasonWidget(const QString& reason, const QString& amount,
                                 std::function<void()> onPrint, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"rowReason"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  reason_ = new ThemedLabel(reason, TextRole::bodyMedium, this);
  reason_->setObjectName(u"rowReasonText"_s);
  // The label would otherwise guess the format, and a reason containing markup would be rendered
  // instead of shown as written.
  reason_->setTextFormat(Qt::PlainText);
  reason_->setWordWrap(true);
  row->addWidget(reason_, 1);
  row->addSpacing(summaryPx(8));
  amount_ = new ThemedLabel(amount, TextRole::titleSmall, this);
  amount_->setObjectName(u"rowReasonAmount"_s);
  row->addWidget(amount_);
  row->addSpacing(summaryPx(12));
  SvgIcon::Options icon;
  icon.width = icon.height = 20;
  icon.tint = color(AppColors::text);
  print_ = new InkwellWidget(new SvgIcon(u"assets/icons/ic_print.svg"_s, icon), std::move(onPrint));
  print_->setObjectName(u"rowReasonPrint"_s);
  print_->setAccessibleName(kitText("common.print"));
  row->addWidget(print_);
}

QString RowReasonWidget::reasonText() const {
  return reason_->text();
}
QString RowReasonWidget::amountText() const {
  return amount_->text();
}

WithdrawalReasonsWidget::WithdrawalReasonsWidget(WithdrawalVoucherPrint print,
                                                 std::shared_ptr<TimerScheduler> timers,
                                                 QWidget* parent)
    : QWidget(parent), print_(std::move(print)) {
  setObjectName(u"withdrawalReasons"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#withdrawalReasons { background: %1; border-radius: %2px; }"_s
                    .arg(color(AppColors::primaryLight).name())
                    .arg(Scale::px(Scale::r(12))));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(summaryPx(12), summaryPx(4), summaryPx(12), 0);
  column->setSpacing(0);

  // Head and toggle start without a parent; the toggle gets this tile as its parent when it is
  // added to the column.
  auto* head = new QWidget;
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, summaryPx(8), 0, summaryPx(8));
  title_ = new ThemedLabel(kitText("shift.reasonOrNote"), TextRole::titleSmall, head);
  title_->setObjectName(u"withdrawalReasonsTitle"_s);
  headRow->addWidget(title_, 1);
  SvgIcon::Options arrow;
  arrow.width = arrow.height = 20;
  arrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, arrow, head);
  arrow_->setObjectName(u"withdrawalReasonsArrow"_s);
  headRow->addWidget(arrow_);
  toggle_ = new InkwellWidget(head, [this] { setExpanded(!expanded_); });
  toggle_->setObjectName(u"withdrawalReasonsToggle"_s);
  toggle_->setAccessibleName(kitText("shift.reasonOrNote"));
  column->addWidget(toggle_);

  turn_ = new TimedAnimation(kArrowTurn, std::move(timers), this);
  connect(turn_, &TimedAnimation::valueChanged, this, [this](double value) {
    // The eased progress is scaled to half a turn: halfway, 0.5 squared is 0.25, so the arrow
    // stands at 45 degrees. The angle is kept in a field so that arrowDegrees can report it.
    arrowDegrees_ = 180 * QEasingCurve(QEasingCurve::InQuad).valueForProgress(value);
    arrow_->setRotation(arrowDegrees_);
  });

  body_ = new QWidget(this);
  body_->setObjectName(u"withdrawalReasonsBody"_s);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, summaryPx(4), 0, summaryPx(16));
  bodyColumn->setSpacing(0);
  auto* listHost = new QWidget(body_);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(summaryPx(20));
  bodyColumn->addWidget(listHost);
  // Matches the initial expanded_ of false. setExpanded returns early when nothing changes, so a
  // body left visible here would stay out of step until the first toggle.
  body_->hide();
  column->addWidget(body_);
}

void WithdrawalReasonsWidget::setWithdrawals(const std::vector<ShiftWithdrawal>& withdrawals) {
  // deleteLater leaves the old rows alive until control is back in the event loop, so they are
  // taken out of the layout and hidden first; otherwise they would be drawn among the new ones.
  for (RowReasonWidget* row : rows_) {
    list_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  // The tab chain starts at the toggle and is carried from one print icon to the next, because
  // freshly made rows would otherwise come last in the window's focus order.
  QWidget* previous = toggle_;
  for (const ShiftWithdrawal& withdrawal : withdrawals) {
    // A missing amount counts as 0 and a missing reason or name as empty text. The row shows the
    // negated amount while its voucher gets the positive one: 5000 cents is displayed as minus
    // 5000 and printed as 5000.
    const double cents = withdrawal.amount.value_or(0);
    const QString reason = withdrawal.reason.value_or(QString());
    const QString name = withdrawal.createdBy.value_or(QString());
    // A reprint asks nothing back: it shows nothing either way.
    auto* row =
        new RowReasonWidget(reason, formatCurrency(negated(cents)), [this, cents, reason, name] {
          // The values were captured by copy, so the print does not depend on the caller's list,
          // which is gone once render returns.
          if (print_)
            print_(StartPrintWithdrawalEvent{
                .amount = cents, .reason = reason, .staffName = name, .isAuto = false});
        });
    list_->addWidget(row);
    // The tile may already be on screen, and a child added to a visible parent is not shown at
    // once by itself.
    row->show();
    QWidget::setTabOrder(previous, row->printButton());
    previous = row->printButton();
    rows_.push_back(row);
  }
}

void WithdrawalReasonsWidget::setExpanded(bool expanded) {
  // Asking for the current state again must not start the arrow's animation anew.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  // The body appears or disappears at once; only the arrow is animated.
  body_->setVisible(expanded);
  // Open, the arrow points up.
  if (expanded)
    turn_->forward();
  else
    turn_->reverse();
}

QWidget* WithdrawalReasonsWidget::lastTabStop() const {
  // Valid only until the next setWithdrawals, which replaces the rows, so the caller has to ask
  // again after each refill.
  return rows_.empty() ? static_cast<QWidget*>(toggle_) : rows_.back()->printButton();
}

QStringList WithdrawalReasonsWidget::lines() const {
  QStringList out;
  for (const RowReasonWidget* row : rows_) out << row->reasonText() + u' ' + row->amountText();
  return out;
}

void WithdrawalReasonsWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // Only the tile's own texts are renewed here; the rows are remade when the panel handles the
    // same event and renders.
    title_->setText(kitText("shift.reasonOrNote"));
    toggle_->setAccessibleName(kitText("shift.reasonOrNote"));
  }
  QWidget::changeEvent(event);
}

// ---- the success dialog -------------------------------------------------------------------------

QCoro::Task<> cashOutSuccessDialog(QWidget* context, QString reason, QString name, double cents,
                                   WithdrawalVoucherPrint print) {
  // The texts and the print function are taken by value because the coroutine's frame must own
  // them: the dialog outlives the call that started it, and with it the result they came from.
  PopupOptions options;
  options.isDismissible = false;
  options.hasIconClose = false;
  options.useRootNavigator = !kitIsSmallDevice();
  // "Successfully withdrawal" is the manager withdrawal's dialog as well.
  auto* dialog = new WithdrawSuccessDialog(
      WithdrawalType::managerWithdrawal, cents, [print, reason, name, cents] {
        // Without a print function the dialog's print action does nothing. These vouchers are
        // marked as not automatic, unlike the one paidOut sends.
        if (print)
          print(StartPrintWithdrawalEvent{
              .amount = cents, .reason = reason, .staffName = name, .isAuto = false});
      });
  dialog->setObjectName(u"cashOutSuccessDialog"_s);
  (void)co_await BasePopup::show<bool>(context, dialog, options);
}

// ---- the panel ----------------------------------------------------------------------------------

ShiftSummaryWidget::ShiftSummaryWidget(ShiftSummaryDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  makePanelCard(this, u"shiftSummary"_s);
  // The phone page gives it the whole width.
  if (!kitIsSmallDevice()) setFixedWidth(summaryPx(300));
  auto* outer = new QVBoxLayout(this);
  const int pad = summaryPx(16);
  outer->setContentsMargins(pad, pad, pad, pad);
  outer->setSpacing(summaryPx(12));
  title_ = new ThemedLabel(kitText("shift.summaryShiftRevenue"), TextRole::titleLarge, this);
  title_->setObjectName(u"shiftSummaryTitle"_s);
  title_->setWordWrap(true);
  outer->addWidget(title_);

  // Parentless until panelScroll receives it below. Its column stays empty here, since render
  // fills it, including the place of the reasons tile.
  auto* lines = new QWidget;
  column_ = new QVBoxLayout(lines);
  column_->setContentsMargins(0, 0, summaryPx(4), 0);
  column_->setSpacing(0);
  reasons_ = new WithdrawalReasonsWidget(deps_.printVoucher, deps_.timers, lines);
  reasons_->hide();
  // The stretch of 1 gives the scroll area the spare height, so the total and the buttons stay
  // below it however many rows there are.
  outer->addWidget(panelScroll("shiftSummaryRevenueScroll", lines, "shiftSummaryRevenueLines",
                               Qt::Vertical, this),
                   1);

  auto* total = new QHBoxLayout;
  totalTitle_ = new ThemedLabel(kitText("common.totalAmount"), TextRole::titleSmall,
                                color(AppColors::secondaryText), this);
  totalTitle_->setObjectName(u"shiftSummaryTotalTitle"_s);
  total->addWidget(totalTitle_, 1);
  totalValue_ = new ThemedLabel(QString(), TextRole::headlineSmall, this);
  totalValue_->setObjectName(u"shiftSummaryTotal"_s);
  totalValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  total->addWidget(totalValue_);
  // Shares the row with the total's value; render shows exactly one of the two.
  totalPlaceholder_ = new basekit::Skeleton(summaryPx(18), summaryPx(100), Scale::r(4), this);
  totalPlaceholder_->setObjectName(u"shiftSummaryTotalPlaceholder"_s);
  total->addWidget(totalPlaceholder_);
  outer->addLayout(total);

  // The icon and the label side by side in the middle of the button.
  auto* face = new QWidget;
  auto* faceRow = new QHBoxLayout(face);
  faceRow->setContentsMargins(0, 0, 0, 0);
  faceRow->setSpacing(summaryPx(8));
  SvgIcon::Options icon;
  icon.width = icon.height = 20;
  icon.tint = QColor(Qt::white);
  payOutIcon_ = new SvgIcon(u"assets/icons/ic_cash.svg"_s, icon, face);
  faceRow->addWidget(payOutIcon_);
  payOutText_ =
      new ThemedLabel(kitText("shift.cashOut"), TextRole::labelLarge, QColor(Qt::white), face);
  payOutText_->setObjectName(u"shiftPayOutText"_s);
  faceRow->addWidget(payOutText_);
  ButtonOptions options;
  options.height = 48;
  options.throttleTag = u"shiftPayOut"_s;
  payOut_ = new ButtonContainer(
      face, [this] { runReporting(payOut(), u"ShiftSummaryWidget.payOut"_s); }, options, nullptr,
      this);
  payOut_->setObjectName(u"shiftPayOut"_s);
  outer->addWidget(payOut_);

  // Without this callback print_, printText_ and printIcon_ stay null, which is why render and
  // changeEvent test them before use.
  if (deps_.printSummary) {
    auto* printFace = new QWidget;
    auto* printRow = new QHBoxLayout(printFace);
    printRow->setContentsMargins(0, 0, 0, 0);
    printRow->setSpacing(summaryPx(8));
    SvgIcon::Options printGlyph;
    printGlyph.width = printGlyph.height = 20;
    printGlyph.tint = color(AppColors::primary);
    printIcon_ = new SvgIcon(u"assets/icons/ic_print.svg"_s, printGlyph, printFace);
    printRow->addWidget(printIcon_);
    printText_ = new ThemedLabel(kitText("common.printSummary"), TextRole::labelLarge,
                                 color(AppColors::primary), printFace);
    printText_->setObjectName(u"shiftPrintSummaryText"_s);
    printRow->addWidget(printText_);
    ButtonOptions printOptions;
    printOptions.height = 48;
    printOptions.background = color(AppColors::primaryLight);
    printOptions.throttleTag = u"shiftPrintSummary"_s;
    print_ = new ButtonContainer(
        printFace,
        [this] {
          // The state is read at the moment of the tap, so nothing is printed if the shift has
          // gone since the button was made.
          if (deps_.holder->state().shift) deps_.printSummary(this);
        },
        printOptions, nullptr, this);
    print_->setObjectName(u"shiftPrintSummary"_s);
    outer->addWidget(print_);
  }

  // Has to stay last: render touches the total, both buttons and the reasons tile, and most of
  // these pointers have no value until the lines above have run.
  bindState(this, *deps_.holder, [this](const ShiftState&) { render(); });
}

void ShiftSummaryWidget::render() {
  const ShiftState& state = deps_.holder->state();
  const bool loading = state.status == ShiftStatus::loading;
  // Without a shift an empty one stands in, so the same rows are built with default amounts. It is
  // a local copy, which also keeps the withdrawals referenced below alive for the whole render.
  const Shift shift = state.shift.value_or(Shift{});

  // The reasons' tile stays (and stays open); the value rows are made anew.
  column_->removeWidget(reasons_);
  // takeAt hands over the layout item, which must be deleted here; that does not delete its
  // widget, so the widget gets its own deleteLater. Spacings and the stretch are items without a
  // widget. The reasons tile was removed beforehand, or it would be destroyed too.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  rows_.clear();
  // custom_ points at tiles that are also in rows_, so both lists must be emptied together or one
  // would keep dangling pointers.
  custom_.clear();
  QWidget* lines = column_->parentWidget();
  // Adds a tile at the column's current end, so the order of the calls below is the order on
  // screen and in rows(). The reasons tile and the dashed line bypass it and are therefore not in
  // rows_.
  const auto row = [&](const QString& label, double cents) {
    auto* tile = new ShiftInfoListTileWidget(label, formatCurrency(cents),
                                             {.loading = loading, .colon = false}, lines);
    column_->addWidget(tile);
    tile->show();
    rows_.push_back(tile);
    return tile;
  };

  row(kitText("shift.initialCashAmount"), shift.startingCash.value_or(0));
  row(kitText("shift.incompleteAmount"), shift.incompleteAmount);
  row(kitText("shift.totalErrorAmount"), shift.errorAmount);
  row(kitText("shift.totalTip"), shift.tipTotal);
  // The list's own sum, not the record's total.
  double withdrawn = 0;
  const std::vector<ShiftWithdrawal> none;
  // Both branches are const lvalues of the same type, so the reference binds without a copy and to
  // nothing temporary.
  const std::vector<ShiftWithdrawal>& withdrawals = shift.withdrawals ? *shift.withdrawals : none;
  // A withdrawal without an amount adds nothing: 2000, none and 500 give 2500. This row shows the
  // sum as positive, while the reason rows beneath it carry the minus sign.
  for (const ShiftWithdrawal& withdrawal : withdrawals) withdrawn += withdrawal.amount.value_or(0);
  row(kitText("common.withdrawAmount"), withdrawn);
  reasons_->setWithdrawals(withdrawals);
  column_->addWidget(reasons_);
  reasons_->setVisible(!withdrawals.empty());
  // Must follow setWithdrawals, as the last stop is then a new print icon, or the toggle if the
  // list is empty. It makes the pay-out button the next focus stop after the tile.
  QWidget::setTabOrder(reasons_->lastTabStop(), payOut_);
  row(kitText("shift.refundAmount"), negated(shift.totalRefunded));
  auto* dashed = new SeparatorWidget(1, color(AppColors::switchTrackOff), true, 4, lines);
  column_->addSpacing(summaryPx(6));
  column_->addWidget(dashed);
  dashed->show();
  column_->addSpacing(summaryPx(6));
  row(kitText("shift.totalCash"), shift.totalCash());
  row(kitText("shift.totalCredit"), shift.totalCredit());
  const std::vector<PaymentMethodModel> methods =
      deps_.methods ? deps_.methods() : std::vector<PaymentMethodModel>{};
  for (const ShiftPayment& payment : shift.payments) {
    // Custom payments with a missing, zero or negative total get no row. The check also makes the
    // dereference of the total below valid: of none, 0 and 1500, only 1500 is listed.
    if (payment.paymentMethod != PaymentMethodTypeEnum::custom || payment.total.value_or(0) <= 0)
      continue;
    custom_.push_back(row(u"  - "_s + customPaymentName(payment, methods), *payment.total));
  }
  row(kitText("shift.totalGiftCard"), shift.totalGiftCard());
  row(kDeductLabel, shift.totalDeduct());
  // Keeps the rows at the top when they are shorter than the view. It is an item of the column, so
  // the next render takes it out again.
  column_->addStretch(1);

  totalValue_->setText(formatCurrency(shift.grossTotal));
  totalValue_->setVisible(!loading);
  totalPlaceholder_->setVisible(loading);
  // Off, it reads in the disabled label colour on the disabled face.
  const bool off = !state.shift.has_value();
  // Depends on the shift alone, not on loading: while a shift already held is being reloaded, the
  // rows show placeholders but the buttons stay active.
  payOut_->setInactive(off);
  const QColor ink = off ? color(AppColors::disabledLabel) : QColor(Qt::white);
  payOutText_->setTextColor(ink);
  payOutIcon_->setTint(ink);
  if (print_) {
    print_->setInactive(off);
    const QColor printInk = off ? color(AppColors::disabledLabel) : color(AppColors::primary);
    printText_->setTextColor(printInk);
    printIcon_->setTint(printInk);
  }
}

std::vector<ShiftInfoListTileWidget*> ShiftSummaryWidget::rows() const {
  return rows_;
}

QStringList ShiftSummaryWidget::lineTexts() const {
  QStringList out;
  for (ShiftInfoListTileWidget* tile : rows_)
    out << tile->titleText() + u' ' + (tile->loading() ? u"…"_s : tile->valueText());
  return out;
}

bool ShiftSummaryWidget::totalLoading() const {
  // isHidden reflects only the placeholder's own flag; isVisible would also be false whenever the
  // panel itself is not on screen.
  return !totalPlaceholder_->isHidden();
}

QCoro::Task<> ShiftSummaryWidget::payOut() {
  // busy_ blocks a second pay out while the password check or the sheet is still open, and without
  // a shift nothing starts.
  if (busy_ || !deps_.holder->state().shift) co_return;
  busy_ = true;
  QPointer<ShiftSummaryWidget> self(this);
  // With no verifier the answer is false, so the sheet is never reached.
  const bool accepted = deps_.verifyPassword ? co_await deps_.verifyPassword(this) : false;
  // The panel may have been destroyed during the wait, so no member may be touched before this
  // check; the same holds after the sheet.
  if (!self) co_return;
  if (accepted) {
    CashSheetDeps sheet{.holder = deps_.holder,
                        .currency = deps_.currency ? deps_.currency() : Currency::usd,
                        .user = deps_.user};
    co_await ShiftModal::showCashOutModal(this, std::move(sheet), [self](WithdrawResult result) {
      // The callback holds the guarded pointer rather than this, so a result arriving after the
      // panel is gone is dropped.
      if (self) self->paidOut(result);
    });
    if (!self) co_return;
  }
  // Reached after a refused password as well as after a closed sheet, so the button works again in
  // both cases.
  busy_ = false;
}

void ShiftSummaryWidget::paidOut(const WithdrawResult& result) {
  // Only stations that print withdrawals by themselves take it; nothing is shown either way.
  if (deps_.printVoucher)
    deps_.printVoucher(StartPrintWithdrawalEvent{
        .amount = result.cents, .reason = result.reason, .staffName = result.name, .isAuto = true});
  // The dialog runs on its own and is not awaited here, so payOut can finish and release busy_
  // without waiting for it to close.
  runReporting(
      cashOutSuccessDialog(this, result.reason, result.name, result.cents, deps_.printVoucher),
      u"ShiftSummaryWidget.paidOut"_s);
}

void ShiftSummaryWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    title_->setText(kitText("shift.summaryShiftRevenue"));
    totalTitle_->setText(kitText("common.totalAmount"));
    payOutText_->setText(kitText("shift.cashOut"));
    if (printText_) printText_->setText(kitText("common.printSummary"));
    // Row labels are fixed when a tile is made, so a new language needs the rows built again.
    render();
  }
  QWidget::changeEvent(event);
}

}  // namespace zelmora
