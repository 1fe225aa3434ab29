/*
 * Shows three cards of equal width in a row, either with stock counts or as blank grey blocks
 * while no summary has been given. The constructor installs the row layout and builds the first
 * cards. After that setSummary stores a new value and has rebuild discard the old cards and make
 * fresh ones. The label pointers in counts_ belong to the current cards, and counts() reads its
 * answer back from those labels.
 */
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_summary_widget.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/theme/warning_stock_colors.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Sizes in the style sheets below are plain px and do not pass through this scaling.
int summaryPx(double units) {
  return Scale::px(Scale::w(units));
}

}  // namespace

WarningStockSummaryWidget::WarningStockSummaryWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(u"warningStockSummary"_s);
  // Must be installed before rebuild() runs, which fetches it again through layout() and casts it
  // to QHBoxLayout.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(summaryPx(12));
  rebuild();
}

void WarningStockSummaryWidget::setSummary(const std::optional<WarningStockSummaryModel>& summary) {
  // Equal summaries keep the present labels. Two empty summaries compare equal too, so
  // placeholders are not rebuilt either.
  if (built_ && summary == summary_) return;
  summary_ = summary;
  rebuild();
}

QStringList WarningStockSummaryWidget::counts() const {
  QStringList out;
  for (ThemedLabel* l : counts_) out << l->text();
  return out;
}

void WarningStockSummaryWidget::rebuild() {
  built_ = true;
  auto* row = static_cast<QHBoxLayout*>(layout());
  // takeAt() gives up the layout item but does not delete its widget, so the two are freed
  // separately.
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  // These pointers refer to labels inside the cards just scheduled for deletion; counts() must not
  // reach them afterwards.
  counts_.clear();
  const auto& tr = t().inventory();
  // The order here fixes the order on screen and in counts(). The zeros for a missing summary are
  // never drawn, because the loop makes placeholders then.
  const struct {
    WarningStockColors::Look look;
    QString label;
    int count;
  } cards[] = {
      {WarningStockColors::inStock, tr.invWarningStockSummaryInStock(),
       summary_ ? summary_->amountInStock : 0},
      {WarningStockColors::warning, tr.invWarningStockSummaryWarningStock(),
       summary_ ? summary_->amountWarningStock : 0},
      {WarningStockColors::outOfStock, tr.invWarningStockSummaryOutOfStock(),
       summary_ ? summary_->amountOutOfStock : 0},
  };
  for (int i = 0; i < 3; ++i) {
    auto* card = new QFrame;
    card->setMinimumHeight(summaryPx(72));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(summaryPx(16), summaryPx(12), summaryPx(16), summaryPx(12));
    column->setSpacing(summaryPx(4));
    if (!summary_) {
      card->setObjectName(u"warningSummaryPlaceholder"_s);
      card->setStyleSheet(
          u"QFrame#warningSummaryPlaceholder { background: #E9ECEF;"
          " border-radius: 8px; }"_s);
    } else {
      // The name in the selector keeps the border on the card alone; a bare QFrame rule would also
      // match QLabel children.
      card->setObjectName(u"warningSummaryCard"_s);
      const QColor hue = QColor::fromRgba(cards[i].look.hue);
      card->setStyleSheet(
          u"QFrame#warningSummaryCard { background: white; border: 1px solid #E4E7EB;"
          " border-left: 4px solid %1; border-radius: 8px; }"_s.arg(hue.name()));
      auto* count = new ThemedLabel(QString::number(cards[i].count), TextRole::displaySmall,
                                    QColor::fromRgba(cards[i].look.text));
      count->setObjectName(u"warningSummaryCount%1"_s.arg(i));
      count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      counts_.push_back(count);
      column->addWidget(count);
      auto* caption = new ThemedLabel(cards[i].label, TextRole::bodySmall,
                                      QColor::fromRgba(AppColors::secondaryText));
      caption->setWordWrap(true);  // a third of a phone's width holds it on two lines
      column->addWidget(caption);
    }
    row->addWidget(card, 1);
  }
}

}  // namespace zelmora
