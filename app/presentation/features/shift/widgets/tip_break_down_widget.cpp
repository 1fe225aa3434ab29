/*
 * Builds the tip card once in the constructor and afterwards only refills it from the holder's
 * state. Each state passed on by the binding runs render(), which writes the three amounts and
 * makes the share lines again when the list differs from the one kept in shown_. A language change
 * goes through changeEvent(), which sets the captions again and then renders. The compact flag is
 * fixed at construction and decides stretch factors, wrapping and whether the filler noShares_
 * exists at all.
 */
#include "app/presentation/features/shift/widgets/tip_break_down_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Uses the fewest digits that read back as the same double, so 33.3 stays "33.3" without binary
// noise. A whole number gets ".0" appended (100 gives "100", then "100.0"), while a text in
// exponent form such as "1e-05" is left alone, as a suffix there would garble it. QString::number
// ignores the locale, so the point searched for is the one it writes.
QString tipPercentText(double percentage) {
  QString text = QString::number(percentage, 'g', QLocale::FloatingPointShortest);
  if (!text.contains(u'.') && !text.contains(u'e')) text += u".0"_s;
  return text;
}

namespace {

// The halves' figures: an icon beside a label over its amount.
QWidget* figure(const QString& icon, ThemedLabel* label, ThemedLabel* amount, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = iconBeside(icon, label, amount, box);
  row->setContentsMargins(0, 0, 0, 0);
  box->setLayout(row);
  return box;
}

QWidget* rule(QWidget* parent) {
  return new SeparatorWidget(1, color(AppColors::switchTrackOff), false, 2, parent);
}

}  // namespace

TipSharingItem::TipSharingItem(const TipSharing& share, QWidget* parent, bool asWideAsNeeded)
    : QWidget(parent) {
  setObjectName(u"tipSharingItem"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Cut with an ellipsis when the half is too narrow (on a phone only after a second line); the
  // amount stays whole.
  share_ = new ElidedLabel(share.employeeFullname.value_or(QString()) + u' ' +
                               tipPercentText(share.tipPercentage) + u"%  "_s,
                           TextRole::bodyMedium, asWideAsNeeded ? 2 : 1, this);
  share_->setObjectName(u"tipShare"_s);
  // Names are data, so characters that look like markup must show as typed rather than be read as
  // rich text.
  share_->setTextFormat(Qt::PlainText);
  amount_ = panelText("tipShareAmount", TextRole::titleSmall, this);
  amount_->setText(u'(' + formatCurrency(share.tipAmount) + u')');
  // One line: a long name gives way, the amount stays whole.
  share_->setSizePolicy(asWideAsNeeded ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                        QSizePolicy::Preferred);
  // Under the Ignored policy the layout takes no minimum from the text itself, so this floor keeps
  // the start of the name in view when the half is narrow.
  share_->setMinimumWidth(panelPx(40));
  row->addWidget(share_, 1);
  row->addWidget(amount_);
  row->addStretch(0);
}

// The share text ends in two spaces, so the parts join without a separator here and in fullText().
QString TipSharingItem::text() const {
  return share_->text() + amount_->text();
}

QString TipSharingItem::fullText() const {
  return share_->fullText() + amount_->text();
}

TipBreakDownWidget::TipBreakDownWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                       QWidget* parent)
    : TipBreakDownWidget(std::move(holder), false, parent) {}

// The parameter is moved into holder_ before the body runs, so the body must use holder_, never
// holder.
TipBreakDownWidget::TipBreakDownWidget(std::shared_ptr<ShiftManagementCubit> holder, bool compact,
                                       QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)), compact_(compact) {
  makePanelCard(this, u"tipBreakDown"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(panelPx(16), panelPx(16), panelPx(16), panelPx(16));
  column->setSpacing(panelPx(12));
  title_ =
      panelText("tipBreakDownTitle", compact_ ? TextRole::titleSmall : TextRole::titleMedium, this);
  column->addWidget(title_);

  auto* halves = new QHBoxLayout;
  halves->setSpacing(panelPx(16));
  // The stretch hands the card's spare height to the halves; the filler between the rules depends
  // on it to grow.
  column->addLayout(halves, 1);
  // On a phone the credit half is as wide as it needs and the shares' half has the rest. Where the
  // card is narrower than both, they give way alike (a stretched half would give it all): the
  // credit label and the share names wrap rather than cut.
  creditLabel_ =
      panelText("currentCreditTipLabel", TextRole::bodyMedium, this, AppColors::secondaryText);
  creditLabel_->setWordWrap(compact_);
  credit_ = panelText("currentCreditTip", TextRole::titleMedium, this);
  halves->addWidget(figure(u"assets/icons/ic_tip_credit.svg"_s, creditLabel_, credit_, this),
                    compact_ ? 0 : 1, Qt::AlignTop | Qt::AlignLeft);

  auto* right = new QVBoxLayout;
  right->setSpacing(panelPx(12));
  halves->addLayout(right, compact_ ? 0 : 1);
  totalLabel_ = panelText("totalTipsLabel", TextRole::bodyMedium, this, AppColors::secondaryText);
  total_ = panelText("totalTips", TextRole::titleMedium, this);
  right->addWidget(figure(u"assets/icons/ic_tip_total.svg"_s, totalLabel_, total_, this), 0,
                   Qt::AlignHCenter);
  auto* firstRule = rule(this);
  firstRule->setObjectName(u"tipRuleTop"_s);
  right->addWidget(firstRule);
  if (compact_) right->addSpacing(panelPx(4));

  shares_ = new QWidget(this);
  shares_->setObjectName(u"tipShares"_s);
  // What takes the phone's spare width, as the right half has no stretch there.
  if (compact_) shares_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* sharesRow = new QHBoxLayout(shares_);
  sharesRow->setContentsMargins(0, 0, 0, 0);
  sharesRow->setSpacing(panelPx(8));
  SvgIcon::Options options;
  options.width = options.height = 24;
  sharesRow->addWidget(new SvgIcon(u"assets/icons/ic_tip_share.svg"_s, options, shares_), 0,
                       Qt::AlignTop);
  shareLines_ = new QVBoxLayout;
  shareLines_->setSpacing(panelPx(4));
  shareLabel_ = panelText("tipShareLabel", TextRole::bodyMedium, shares_, AppColors::secondaryText);
  shareLines_->addWidget(shareLabel_);
  sharesRow->addLayout(shareLines_, 1);
  right->addWidget(shares_);
  // The filler takes the place of the hidden shares and keeps the two rules apart. In the compact
  // form noShares_ stays null, so it has to be tested before use.
  if (!compact_) {
    noShares_ = new QWidget(this);
    noShares_->setObjectName(u"tipNoShares"_s);
    noShares_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    right->addWidget(noShares_, 1);
    auto* secondRule = rule(this);
    secondRule->setObjectName(u"tipRuleBottom"_s);
    right->addWidget(secondRule);
  }
  netLabel_ = panelText("totalNetTipsLabel", TextRole::bodyMedium, this, AppColors::secondaryText);
  net_ = panelText("totalNetTips", TextRole::titleMedium, this);
  right->addWidget(figure(u"assets/icons/ic_tip_net_total.svg"_s, netLabel_, net_, this), 0,
                   Qt::AlignHCenter);

  retranslate();
  // The binding comes last because render() touches the labels and layouts made above.
  bindState(this, *holder_, [this](const ShiftManagementState&) { render(); });
}

// Reads the lines back from the layout, in display order. The caption label is also in that
// layout, and the cast drops it.
std::vector<TipSharingItem*> TipBreakDownWidget::shareItems() const {
  std::vector<TipSharingItem*> items;
  for (int i = 0; i < shareLines_->count(); ++i)
    if (auto* item = qobject_cast<TipSharingItem*>(shareLines_->itemAt(i)->widget()))
      items.push_back(item);
  return items;
}

void TipBreakDownWidget::render() {
  const auto& shift = holder_->state().shift;
  // Without a shift a default ShiftModel stands in, so the card is refilled by the same path
  // instead of keeping the last shift's figures.
  const ShiftModel report = shift ? *shift : ShiftModel{};
  credit_->setText(formatCurrency(report.totalCreditTip));
  total_->setText(formatCurrency(report.totalTips));
  net_->setText(formatCurrency(report.totalNetTips));
  // rendered_ lets the first pass through even when both lists are empty. Later, a state that
  // changes only the totals leaves the existing line widgets in place.
  if (!rendered_ || report.tipSharing != shown_) {
    rendered_ = true;
    shown_ = report.tipSharing;
    // shareItems() returns its own vector, so deleting is safe for the loop even though each
    // deleted widget also leaves the layout.
    for (TipSharingItem* item : shareItems()) delete item;
    for (const TipSharing& share : shown_) {
      auto* item = new TipSharingItem(share, shares_, compact_);
      shareLines_->addWidget(item);
      // A child created under an already visible parent starts hidden, so it is shown explicitly.
      item->show();
    }
  }
  // In the full form exactly one of the two is visible: with no shares the filler, with one or
  // more the share block.
  shares_->setVisible(!shown_.empty());
  if (noShares_) noShares_->setVisible(shown_.empty());
}

// Sets the captions only; the amounts and share lines belong to render().
void TipBreakDownWidget::retranslate() {
  title_->setText(kitText("shiftManagement.tipBreakDown"));
  creditLabel_->setText(kitText("shiftManagement.currentCreditTip"));
  totalLabel_->setText(kitText("shiftManagement.totalTips"));
  shareLabel_->setText(kitText("shiftManagement.tipShare"));
  netLabel_->setText(kitText("shiftManagement.totalNetTips"));
}

void TipBreakDownWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    render();
  }
  QWidget::changeEvent(event);
}

}  // namespace zelmora
