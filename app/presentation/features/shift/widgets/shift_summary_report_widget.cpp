/*
 * Shows a shift's money report as a column of rows, optionally with a cash drawer section, and
 * sends the summary to the printer. render() clears the column and refills it from the holder's
 * current state; it runs on state changes, on a language change and whenever the card is folded or
 * unfolded. rows(), lineTexts() and reasons() read the same column back, so the layout is the
 * record of what is shown. A tap on the print button goes through printSummary() to
 * printShiftSummary(), whose callback ends the loading overlay and lets the next print start.
 */
#include "app/presentation/features/shift/widgets/shift_summary_report_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/presentation/common/printer/printer_device_event.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QWidget* summaryRule(bool dashed, QWidget* parent) {
  return new SeparatorWidget(1, color(AppColors::switchTrackOff), dashed, 4, parent);
}

}  // namespace

// ---- purchase payout reasons --------------------------------------------------------------------

PurchasePayoutReasonWidget::PurchasePayoutReasonWidget(const std::vector<WithdrawalModel>& payouts,
                                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"purchasePayoutReasons"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // With no payouts the widget stays hidden and returns before the card, arrow and body are made.
  // That is why setExpanded tests its pointers first.
  if (payouts.empty()) {
    hide();
    return;
  }
  auto* card = new QWidget(this);
  card->setObjectName(u"purchasePayoutReasonCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // The selector uses the object name so that the background stays off the child widgets. It must
  // match the name set above.
  card->setStyleSheet(u"#purchasePayoutReasonCard { background: %1; border-radius: %2px; }"_s
                          .arg(color(AppColors::primaryLight).name())
                          .arg(Scale::px(Scale::r(8))));
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(panelPx(12), panelPx(8), panelPx(12), panelPx(8));
  column->setSpacing(panelPx(4));

  auto* head = new QWidget;
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, panelPx(4), 0, panelPx(4));
  auto* title = panelText("purchasePayoutReasonTitle", TextRole::titleSmall, head);
  title->setText(kitText("common.reason"));
  headRow->addWidget(title, 1);
  SvgIcon::Options arrow;
  arrow.width = arrow.height = 20;
  arrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, arrow, head);
  headRow->addWidget(arrow_);
  auto* toggle = new InkwellWidget(head, [this] { setExpanded(!expanded_); });
  toggle->setObjectName(u"purchasePayoutReasonToggle"_s);
  toggle_ = toggle;
  column->addWidget(toggle);

  body_ = new QWidget(card);
  body_->setObjectName(u"purchasePayoutReasonBody"_s);
  auto* lines = new QVBoxLayout(body_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(panelPx(4));
  bool first = true;
  for (const WithdrawalModel& payout : payouts) {
    // Rules go between items only: three payouts give two rules.
    if (!first) lines->addWidget(summaryRule(false, body_));
    first = false;
    auto* line = new QWidget(body_);
    line->setObjectName(u"purchasePayoutReasonItem"_s);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, panelPx(4), 0, panelPx(4));
    row->setSpacing(panelPx(8));
    const QString reason = payout.reason.value_or(QString());
    auto* reasonLabel = new ElidedLabel(reason, TextRole::bodyMedium, 1, line);
    reasonLabel->setObjectName(u"purchasePayoutReason"_s);
    // The reason is free text from the data, so markup characters in it are shown literally.
    reasonLabel->setTextFormat(Qt::PlainText);
    // Ignoring the horizontal size hint stops a long reason from widening the card. With its
    // stretch of 1 the label takes what is left beside the amount and is cut there.
    reasonLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* amount = panelText("purchasePayoutAmount", TextRole::titleSmall, line);
    amount->setText(formatCurrency(payout.amount));
    row->addWidget(reasonLabel, 1);
    row->addWidget(amount);
    lines->addWidget(line);
    // Keeps the uncut reason with the formatted amount, so lines() does not depend on how much of
    // the label fits.
    lines_.emplace_back(reason, amount->text());
  }
  column->addWidget(body_);
}

void PurchasePayoutReasonWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  if (body_) body_->setVisible(expanded);
  // The arrow points down while open and right while folded.
  if (arrow_) arrow_->setRotation(expanded ? 0 : -90);
}

QStringList PurchasePayoutReasonWidget::lines() const {
  QStringList out;
  for (const auto& [reason, money] : lines_) out << reason + u" | "_s + money;
  return out;
}

// ---- the report
// -----------------------------------------------------------------------------------

std::vector<ShiftReceiptModeType> summaryPrintModes(bool staffBank) {
  // The total receipt is always requested; staff bank adds a second one after it.
  if (staffBank) return {ShiftReceiptModeType::total, ShiftReceiptModeType::staffBank};
  return {ShiftReceiptModeType::total};
}

ShiftSummaryReportWidget::ShiftSummaryReportWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                                   SummaryPrintDeps deps, QWidget* parent)
    : ShiftSummaryReportWidget(std::move(holder), std::move(deps), false, parent) {}

ShiftSummaryReportWidget::ShiftSummaryReportWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                                   SummaryPrintDeps deps, bool collapsible,
                                                   QWidget* parent)
    : QWidget(parent),
      holder_(std::move(holder)),
      deps_(std::move(deps)),
      collapsible_(collapsible) {
  setObjectName(u"shiftSummaryReport"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(panelPx(16), panelPx(16), panelPx(16), panelPx(16));
  outer->setSpacing(panelPx(12));
  // Created without a parent; it gets one when it is placed below, either directly in this widget
  // or inside the scroll area.
  lines_ = new QWidget;
  column_ = new QVBoxLayout(lines_);
  column_->setContentsMargins(0, 0, panelPx(4), 0);
  // No spacing is needed here because the rows bring their own 6 above and below, the default of
  // the `spaced` option.
  column_->setSpacing(0);
  // The phone's card lies in the page's own scroll.
  if (collapsible_)
    outer->addWidget(lines_);
  else
    outer->addWidget(
        panelScroll("shiftSummaryScroll", lines_, "shiftSummaryLines", Qt::Vertical, this), 1);

  print_ = printSummaryButton(u"shiftPrintSummary"_s, [this] { printSummary(); });
  outer->addWidget(print_);
  if (collapsible_) {
    SvgIcon::Options arrow;
    arrow.width = arrow.height = 24;
    arrow.tint = color(AppColors::text);
    tabArrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, arrow);
    tabArrow_->setObjectName(u"shiftSummaryExpandArrow"_s);
    auto* face = new QWidget;
    // setExpanded looks the face up by this name and uses it in the style sheet selector too, so
    // the three must stay the same.
    face->setObjectName(u"shiftSummaryExpandFace"_s);
    face->setAttribute(Qt::WA_StyledBackground);
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, panelPx(4), 0, panelPx(4));
    faceRow->addStretch(1);
    faceRow->addWidget(tabArrow_);
    faceRow->addStretch(1);
    auto* tab = new InkwellWidget(face, [this] { setExpanded(!expanded_); });
    tab->setObjectName(u"shiftSummaryExpandTab"_s);
    tab->setAccessibleName(kitText("shiftManagement.drawerSummary"));
    tab_ = tab;
    outer->addWidget(tab_);
    // Comes after tab_ and tabArrow_ are set, because it styles both. It also fills the lines for
    // the first time.
    setExpanded(false);
  }

  bindState(this, *holder_, [this](const ShiftManagementState&) { render(); });
}

void ShiftSummaryReportWidget::render() {
  const ShiftManagementState& state = holder_->state();
  const bool loading = state.status == ShiftMgmStatus::loading;
  // Without a shift a default report stands in, so the fixed rows are still built and can show
  // their placeholders while loading.
  const ShiftModel report = state.shift.value_or(ShiftModel{});

  // Rebuilt whole on every state.
  while (QLayoutItem* item = column_->takeAt(0)) {
    // Out of sight at once; deleted once the event that brought the state is done.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // takeAt passes ownership of the layout item to this loop. The item is separate from its
    // widget, and spacings and stretches have no widget at all, so it is deleted in either case.
    delete item;
  }
  // Shown at once: the lines are made while the report is on screen.
  const auto add = [&](QWidget* w) {
    column_->addWidget(w);
    w->show();
  };
  // `placeholder` left out means the row follows the state's loading flag. The rows that state a
  // verdict pass false, so their text stays readable during a reload.
  const auto row = [&](const QString& title, const QString& value, bool bold, bool colon = true,
                       std::optional<bool> placeholder = std::nullopt) {
    add(new ShiftInfoListTileWidget(
        title, value, {.loading = placeholder.value_or(loading), .bold = bold, .colon = colon},
        lines_));
  };
  const auto heading = [&](const char* name, const char* key) {
    auto* label = panelText(name, TextRole::titleMedium, lines_);
    label->setText(kitText(key));
    add(label);
  };
  const auto money = [](double cents) { return formatCurrency(cents); };
  const auto rule = [&](bool dashed) { add(summaryRule(dashed, lines_)); };

  heading("shiftSummaryTitle", "shiftManagement.summaryShiftReport");
  // One row per payment, in the report's order; a payment without a name gets an empty title.
  for (const ShiftManagementPayment& payment : report.payments)
    row(payment.name.value_or(QString()), money(payment.total), false);
  row(kitText("shiftManagement.shiftExtraFees"), money(report.extraFee), false);
  rule(true);
  row(kitText("shiftManagement.shiftGrossSale"), money(report.grossSale), true);
  rule(true);
  row(kitText("shiftManagement.shiftTaxes"), money(report.taxes), false);
  rule(false);
  row(kitText("shiftManagement.netSale"), money(report.netSale), true);

  // Everything below, the closing stretch included, is left out while drawerShown() is false.
  if (!drawerShown()) return;
  column_->addSpacing(panelPx(16));
  heading("shiftDrawerSummary", "shiftManagement.drawerSummary");
  row(kitText("common.startCashDrawer"), money(report.startingCash), false);
  rule(true);
  row(kitText("shiftManagement.cashDrawer"), money(report.drawerCashSale), true);
  rule(true);
  row(kitText("common.lessStartCash"), money(report.lessStartCash), false);
  row(kitText("shiftManagement.managerWithdrawal"), money(report.managerWithdrawals), true);
  row(kitText("shiftManagement.purchasePayout"), money(report.purchasePayout), true);
  // The check matters because add() shows the widget, which would undo the hide() its constructor
  // does for an empty list.
  if (!report.purchasePayouts.empty())
    add(new PurchasePayoutReasonWidget(report.purchasePayouts, lines_));
  row(kitText("shiftManagement.totalTipWithdrawal"), money(report.totalTipWithdrawal), true);
  row(kitText("shiftManagement.totalWithdrawalAmount"), money(report.totalAmountWithdrawal), true);
  row(kitText("common.netCash"), money(report.netCash), true);
  // A missing count shows "-", which keeps "not counted yet" apart from a count of zero.
  row(kitText("shiftManagement.shiftCashCount"),
      report.cashCount ? money(*report.cashCount) : u"-"_s, true);

  // The verdicts below compare against a counted drawer, so they are left out until a real shift
  // with a cash count is there.
  const bool counted = state.shift && report.cashCount;
  if (counted && report.cashSafeUsed) {
    // Zero belongs to the balanced branch. A negative figure only selects the other branch: the
    // amount owed is the size of netCash, so cashSafeUsed of -20 with netCash of -35 shows 35.
    if (*report.cashSafeUsed >= 0) {
      row(kitText("shiftManagement.newShiftCashSafeUsed"), money(*report.cashSafeUsed), true);
      row(kitText("shiftManagement.newShiftBalanced"), QString(), true, false, false);
    } else {
      row(kitText("shiftManagement.newShiftCashSafeNotUsed"), QString(), true, false, false);
      row(kitText("shiftManagement.newShiftManagerOwes"), money(std::abs(report.netCash)), true);
    }
  }
  if (counted && report.shortOverAmount) {
    // The title carries the sign, so the amount is shown without it: 5 gives "over" with 5, -5
    // gives "short" with 5, and exactly 0 gives the balanced title with a zero amount.
    const double amount = *report.shortOverAmount;
    const char* key = amount == 0  ? "shiftManagement.shiftOverBalanced"
                      : amount > 0 ? "common.over"
                                   : "common.short";
    row(kitText(key), money(std::abs(amount)), false, true, false);
  }
  column_->addStretch(1);
}

std::vector<ShiftInfoListTileWidget*> ShiftSummaryReportWidget::rows() const {
  std::vector<ShiftInfoListTileWidget*> out;
  // Reads the layout rather than the child widgets, as rows from the previous render may still be
  // children waiting for deletion. Headings, rules and spacings fail the cast and are skipped.
  for (int i = 0; i < column_->count(); ++i)
    if (auto* tile = qobject_cast<ShiftInfoListTileWidget*>(column_->itemAt(i)->widget()))
      out.push_back(tile);
  return out;
}

QStringList ShiftSummaryReportWidget::lineTexts() const {
  QStringList out;
  for (ShiftInfoListTileWidget* tile : rows()) {
    // A loading row reads as its title and "…", whatever value it already holds. A row with an
    // empty value, such as the balanced line, gives its title alone.
    const QString value = tile->loading() ? u"…"_s : tile->valueText();
    out << (value.isEmpty() ? tile->titleText() : tile->titleText() + u' ' + value);
  }
  return out;
}

PurchasePayoutReasonWidget* ShiftSummaryReportWidget::reasons() const {
  // render() adds at most one such block, so the first match is the only one. The result is null
  // when the drawer section is not shown or there are no payouts.
  for (int i = 0; i < column_->count(); ++i)
    if (auto* w = qobject_cast<PurchasePayoutReasonWidget*>(column_->itemAt(i)->widget())) return w;
  return nullptr;
}

ButtonContainer* printSummaryButton(const QString& name, std::function<void()> onTap) {
  auto* label = new ThemedLabel(kitText("common.printSummary"), TextRole::labelLarge,
                                color(AppColors::primary));
  // ShiftSummaryReportWidget::changeEvent finds the label by this name to translate it again.
  label->setObjectName(u"printSummaryText"_s);
  label->setAlignment(Qt::AlignCenter);
  SvgIcon::Options icon;
  icon.width = icon.height = 20;
  icon.tint = color(AppColors::primary);
  ButtonOptions options;
  options.height = 48;
  options.decoration = BoxDecoration{.color = color(AppColors::primaryLight),
                                     .borderColor = color(AppColors::primary),
                                     .radius = 8};
  // The button's name doubles as its throttle tag, so buttons with different names do not share a
  // tag.
  options.throttleTag = name;
  auto* button = new ButtonContainer(label, std::move(onTap), options,
                                     new SvgIcon(u"assets/icons/ic_print.svg"_s, icon));
  button->setObjectName(name);
  return button;
}

// `done` runs after the print callback has reported success or any error, but not if `host` was
// destroyed in the meantime.
void printShiftSummary(QWidget* host, const QString& shiftId, const SummaryPrintDeps& deps,
                       std::function<void()> done) {
  // Asked at the moment of printing, so a setting changed since the widget was built counts.
  // Without the function only the total is printed.
  const bool staffBank = deps.isStaffBank && deps.isStaffBank();
  const ShiftPrintRequest print = deps.print ? deps.print : printerDeviceShiftPrint();
  // Shown before the request starts, because the callback hides it. If the callback ran
  // immediately, the reverse order would leave the overlay up.
  LoadingOverlay::instance().show(host);
  QPointer<QWidget> self(host);
  print(StartPrintShiftEvent{
      .callback =
          [self, done = std::move(done)](std::optional<QString> error) {
            // Hidden before the host is checked, so that the overlay goes away even when the host
            // no longer exists.
            LoadingOverlay::instance().hide();
            if (!self) return;
            // No error means an info toast that the printer is connecting. Of the errors, only
            // missing equipment settings gets a toast here; the others go straight on to `done`.
            if (!error) {
              ToastContainer::showInfo(self, kitText("common.printerConnecting"),
                                       kitText("common.notification"));
            } else if (printerErrorTypeFromKey(*error) == PrinterErrorType::no_equipment_setting) {
              ToastContainer::showError(self, msg(PrinterErrorType::no_equipment_setting),
                                        kitText("common.notification"));
            }
            if (done) done();
          },
      .modes = summaryPrintModes(staffBank),
      .shiftId = shiftId});
}

void ShiftSummaryReportWidget::printSummary() {
  const std::optional<ShiftModel>& shift = holder_->state().shift;
  // Nothing is sent without a saved shift id, and printing_ ignores further taps until the
  // callback of the running print has come.
  if (!shift || !shift->id || printing_) return;
  printing_ = true;
  // The print can outlive this widget, so the callback holds a guarded pointer instead of `this`.
  QPointer<ShiftSummaryReportWidget> self(this);
  printShiftSummary(this, *shift->id, deps_, [self] {
    if (self) self->printing_ = false;
  });
}

void ShiftSummaryReportWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    // render() rebuilds the rows but not the button, so the button's label is translated
    // separately.
    if (auto* label = findChild<ThemedLabel*>(u"printSummaryText"_s))
      label->setText(kitText("common.printSummary"));
    render();
  }
  QWidget::changeEvent(event);
}

// ---- right column
// ---------------------------------------------------------------------------------

ShiftRightInfoWidget::ShiftRightInfoWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                           SummaryPrintDeps deps, QWidget* parent)
    : QWidget(parent) {
  makePanelCard(this, u"shiftRightInfo"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // This constructor makes the report that cannot be folded, with its lines in their own scroll
  // area.
  report_ = new ShiftSummaryReportWidget(std::move(holder), std::move(deps), this);
  column->addWidget(report_);
}

void ShiftSummaryReportWidget::setExpanded(bool expanded) {
  expanded_ = expanded;
  // tabArrow_ exists only in the collapsible form, and tab_ is set along with it.
  if (tabArrow_) {
    // Open, the arrow points up in orange on a tab tinted orange at 30 %.
    tabArrow_->setRotation(expanded ? 180 : 0);
    tabArrow_->setTint(color(expanded ? AppColors::primary : AppColors::text));
    QColor tint = color(AppColors::primary);
    tint.setAlphaF(0.3);
    const QColor face = expanded ? tint : color(AppColors::fieldFill);
    // The HexArgb form writes the alpha into the color string; the plain form would drop it and
    // paint the tab in full orange.
    if (auto* f = tab_->findChild<QWidget*>(u"shiftSummaryExpandFace"_s))
      f->setStyleSheet(u"#shiftSummaryExpandFace { background: %1; border-radius: %2px; }"_s
                           .arg(face.name(QColor::HexArgb))
                           .arg(panelPx(8)));
  }
  // The lines are rebuilt after expanded_ has its new value, so that drawerShown() is asked again.
  render();
}

// Passes true for `collapsible`, so the base constructor has already built the tab and folded the
// report when the card look is applied here.
MobileShiftSummaryReportWidget::MobileShiftSummaryReportWidget(
    std::shared_ptr<ShiftManagementCubit> holder, SummaryPrintDeps deps, QWidget* parent)
    : ShiftSummaryReportWidget(std::move(holder), std::move(deps), true, parent) {
  // A card of its own on the phone's page.
  makePanelCard(this, u"mobileShiftSummaryReport"_s);
}

}  // namespace zelmora
