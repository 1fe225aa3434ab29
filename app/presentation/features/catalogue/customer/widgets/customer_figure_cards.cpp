/*
 * Turns a customer's figures into caption-and-value texts and lays them out as cards.
 * customerFigureTexts does the formatting and puts a dash where a figure is absent; the
 * CustomerFigureCards constructor then builds one FigureCard per text, in a sideways strip on
 * small devices and in a four-column grid otherwise. The cards have no setters, so new figures
 * need a new CustomerFigureCards. Both layouts fill cards_ in the order of the texts.
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_figure_cards.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

const QString kNone = u"\u2014"_s;

int figureUnits(double value) {
  return Scale::px(Scale::w(value));
}

// A number as it reads: whole values with one decimal ("2.0"), others as they are.
QString frequencyText(double value) {
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads 0.3, and 2.5 stays 2.5.
  return value == std::floor(value) ? QString::number(value, 'f', 1)
                                    : QString::number(value, 'g', 15);
}

// Whole counts drop the decimal that frequencyText keeps: 120.0 reads 120, while 12.5 reads 12.5.
// Zero is a known count and reads 0; an absent one gives the dash.
QString countText(const std::optional<double>& value) {
  if (!value) return kNone;
  return value == std::floor(*value) ? QString::number(static_cast<qint64>(*value))
                                     : QString::number(*value, 'g', 15);
}

// Takes cents, not whole currency units. An absent amount becomes the dash, but zero is a known
// amount and goes through formatCurrency.
QString moneyText(const std::optional<double>& cents) {
  return cents ? formatCurrency(*cents) : kNone;
}

class FigureCard : public QWidget {
 public:
  FigureCard(const CustomerFigureText& text, QWidget* parent) : QWidget(parent) {
    setObjectName(u"customerFigureCard"_s);
    setAccessibleName(text.caption);
    // Ignoring the width hint lets the grid give its columns equal widths; with the hint counted,
    // a long caption or amount could widen its own column.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    const int inset = figureUnits(12);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(figureUnits(4));
    auto* head = new QHBoxLayout;
    head->setSpacing(figureUnits(6));
    head->addWidget(crmIcon(text.icon, 18, color(AppColors::primary), this));
    head->addWidget(new ElidedLabel(text.caption, TextRole::labelMedium,
                                    color(AppColors::secondaryLabel), 1, this),
                    1);
    column->addLayout(head);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(figureUnits(4));
    auto* value = new ThemedLabel(text.value, TextRole::titleLarge, color(AppColors::text), this);
    value->setObjectName(u"figureValue"_s);
    // Baseline alignment sets the small unit on the same text line as the large value.
    valueRow->addWidget(value, 0, Qt::AlignBaseline);
    if (!text.unit.isEmpty()) {
      auto* unit =
          new ThemedLabel(text.unit, TextRole::bodySmall, color(AppColors::secondaryLabel), this);
      unit->setObjectName(u"figureUnit"_s);
      valueRow->addWidget(unit, 0, Qt::AlignBaseline);
    }
    valueRow->addStretch(1);
    column->addLayout(valueRow);
    if (!text.secondLine.isEmpty()) {
      auto* second = new ThemedLabel(text.secondLine, TextRole::bodySmall,
                                     color(AppColors::secondaryLabel), this);
      second->setObjectName(u"figureSecondLine"_s);
      column->addWidget(second);
    }
    // Takes up spare height, so a card without a second line keeps its content at the top when a
    // taller neighbour sets the row's height.
    column->addStretch(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { paintCrmCardFace(this, 12); }
};

}  // namespace

std::vector<CustomerFigureText> customerFigureTexts(const CustomerFigures& f) {
  const auto& crm = t().crm();
  // The initialisers here and below follow the struct's field order: icon, caption, value, second
  // line, unit. The empty fourth entry before the frequency unit has to stay, or the unit would
  // land on the second line.
  CustomerFigureText last{u"assets/icons/ic_calendar.svg"_s, crm.kpiLastVisit(), kNone, {}, {}};
  if (f.lastVisit) {
    last.value = crmRelativeDate(f.lastVisit);
    last.secondLine = CrmFormat::shortDate(f.lastVisit) + u' ' + CrmFormat::timeOfDay(f.lastVisit);
  }
  return {
      last,
      {u"assets/icons/ic_statistic_open.svg"_s,
       crm.kpiVisitFrequency(),
       f.visitFrequency ? frequencyText(*f.visitFrequency) : kNone,
       {},
       crm.kpiVisitFrequencyUnit()},
      {u"assets/icons/member.svg"_s,
       crm.kpiTotalVisits(),
       f.totalVisits ? QString::number(*f.totalVisits) : kNone,
       {},
       {}},
      {u"assets/icons/ic_gift_card.svg"_s, crm.kpiPointsBalance(), countText(f.points), {}, {}},
      {u"assets/icons/ic_cash.svg"_s, crm.kpiTotalSpend(), moneyText(f.totalSpent), {}, {}},
      {u"assets/icons/bag.svg"_s, crm.kpiAvgOrderValue(), moneyText(f.averageOrder), {}, {}},
      {u"assets/icons/ic_arrow_down.svg"_s, crm.kpiMinOrder(), moneyText(f.lowestOrder), {}, {}},
      {u"assets/icons/ic_statistic_orders.svg"_s,
       crm.kpiMaxOrder(),
       moneyText(f.highestOrder),
       {},
       {}},
  };
}

CustomerFigureCards::CustomerFigureCards(const CustomerFigures& figures, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"customerFigureCards"_s);
  const auto texts = customerFigureTexts(figures);
  if (kitIsSmallDevice()) {
    // Phones: one strip of fixed-width cards that scrolls sideways.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    strip_ = new QScrollArea(this);
    strip_->setObjectName(u"figureStrip"_s);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(true);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(figureUnits(kPhoneGap));
    for (const auto& text : texts) {
      auto* card = new FigureCard(text, row);
      // Replaces the Ignored policy the card sets for the grid, since in the strip the width comes
      // from the constant and not from a shared column.
      card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
      card->setFixedWidth(figureUnits(kPhoneCardWidth));
      line->addWidget(card);
      cards_.push_back(card);
    }
    line->addStretch(1);
    strip_->setWidget(row);
    // The scroll bar takes its height from inside the strip, so room for it is added to the row's
    // own height; otherwise it would cut into the cards.
    strip_->setMinimumHeight(row->sizeHint().height() +
                             strip_->horizontalScrollBar()->sizeHint().height());
    outer->addWidget(strip_);
    return;
  }
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(figureUnits(10));
  for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto* card = new FigureCard(texts[i], this);
    // Fills row by row: index 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
    grid->addWidget(card, static_cast<int>(i) / 4, static_cast<int>(i) % 4);
    cards_.push_back(card);
  }
}

}  // namespace zelmora
