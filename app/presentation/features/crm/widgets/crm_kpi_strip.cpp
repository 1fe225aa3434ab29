/*
 * Turns the customer totals into four cards and lays them out to fit the strip's width. crmKpiData
 * gives texts, colours and icons in a fixed order; the constructor makes a card from each entry,
 * and setKpi later refreshes the cards by that same order. On phones a scroll area holds the cards
 * in a layout. Elsewhere the strip has no layout: place sets the cards' geometry by hand on every
 * resize, and heightForWidth uses the same column count and card height so that the parent
 * reserves the room place will fill.
 */
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/crm_colors.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int px(double units) {
  return Scale::px(Scale::w(units));
}

// Compares the text, not a number: only exactly "0", as QString::number writes zero, is greyed.
QColor valueColour(const QString& value) {
  return QColor::fromRgba(value == u"0"_s ? CrmColors::mutedText : AppColors::text);
}

}  // namespace

// The order is a contract: setKpi matches entries to cards by index, and a card's icon and tile
// colour are not changed after construction. Moving an entry moves its card.
std::vector<KpiData> crmKpiData(const std::optional<CrmKpi>& kpi) {
  const CrmKpi figures = kpi.value_or(CrmKpi{});
  const auto& crm = t().crm();
  return {
      {crm.kpiTotal(), QString::number(figures.totalCustomers), CrmColors::kpiTotal.background,
       CrmColors::kpiTotal.drawn, u"assets/icons/ic_person.svg"_s},
      {crm.kpiVip(), QString::number(figures.vipCount), CrmColors::kpiVip.background,
       CrmColors::kpiVip.drawn, u"assets/icons/ic_person_filled.svg"_s},
      {crm.kpiToday(), QString::number(figures.todayCount), CrmColors::kpiToday.background,
       CrmColors::kpiToday.drawn, u"assets/icons/ic_add.svg"_s},
      {crm.kpiBirthday(), QString::number(figures.birthdayCount), CrmColors::kpiBirthday.background,
       CrmColors::kpiBirthday.drawn, u"assets/icons/ic_calendar.svg"_s},
  };
}

CrmKpiCard::CrmKpiCard(const KpiData& data, bool compact, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmKpiCard"_s);
  // A QWidget subclass does not paint a style sheet's background by itself; without this attribute
  // the white face and the border would be missing.
  setAttribute(Qt::WA_StyledBackground);
  // The selector names the card's object, so the border and background do not spread to the labels
  // and the tile inside. Renaming the object means changing the selector too.
  setStyleSheet(
      u"#crmKpiCard { background: white; border: 1px solid #E5E7EB; border-radius: %1px; }"_s.arg(
          px(12)));
  // Phones: a smaller tile and insets, so that a label fits beside it in half the width.
  const bool phone = kitIsSmallDevice();
  auto* row = new QHBoxLayout(this);
  const int inset = px(phone ? 8 : 12);
  row->setContentsMargins(inset, inset, inset, inset);
  row->setSpacing(px(phone ? 6 : 12));
  // A phone overrides `compact`: the tile is 32 units there, otherwise 56 compact or 80 full.
  const double tileSide = phone ? 32 : (compact ? 56 : 80);
  auto* tile = new QWidget;
  tile->setObjectName(u"crmKpiTile"_s);
  tile->setAttribute(Qt::WA_StyledBackground);
  tile->setFixedSize(px(tileSide), px(tileSide));
  tile->setStyleSheet(u"#crmKpiTile { background: %1; border-radius: %2px; }"_s.arg(
      QColor::fromRgba(data.tile).name(), QString::number(px(10))));
  auto* tileRow = new QHBoxLayout(tile);
  tileRow->setContentsMargins(0, 0, 0, 0);
  SvgIcon::Options options;
  // The icon keeps its proportion to the tile: 36 units in a tile of 80, 14.4 in one of 32.
  options.width = options.height = tileSide * 0.45;
  options.tint = QColor::fromRgba(data.accent);
  auto* icon = new SvgIcon(data.icon, options, tile);
  tileRow->addWidget(icon, 0, Qt::AlignCenter);
  row->addWidget(tile);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  const TextRole valueRole = phone     ? TextRole::titleMedium
                             : compact ? TextRole::headlineMedium
                                       : TextRole::displaySmall;
  value_ = new ThemedLabel(data.value, valueRole, valueColour(data.value));
  value_->setObjectName(u"crmKpiValue"_s);
  label_ = new ThemedLabel(data.label, phone ? TextRole::labelSmall : TextRole::bodySmall,
                           QColor::fromRgba(AppColors::secondaryText));
  label_->setObjectName(u"crmKpiLabel"_s);
  texts->addStretch(1);
  texts->addWidget(value_);
  texts->addWidget(label_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
}

// Updates the texts only; the tile's colour and the icon stay as built. The value's colour is set
// again because a total may move to or from "0".
void CrmKpiCard::setData(const KpiData& data) {
  value_->setText(data.value);
  value_->setTextColor(valueColour(data.value));
  label_->setText(data.label);
}

// Whether this is a phone is read once here and decides the structure for the strip's lifetime:
// with a scroll area, or with cards placed by hand.
CrmKpiStrip::CrmKpiStrip(std::optional<CrmKpi> kpi, bool compact, QWidget* parent)
    : QWidget(parent), compact_(compact), phone_(kitIsSmallDevice()) {
  setObjectName(u"crmKpiStrip"_s);
  if (phone_) {
    // Phones: one row of fixed cards that scrolls sideways.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"crmKpiScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(kPhoneGap));
    for (const KpiData& data : crmKpiData(kpi)) {
      auto* card = new CrmKpiCard(data, true, row);
      // Fixed sizes keep the cards from shrinking to the screen: four cards and three gaps need 4
      // × 152 + 3 × 8 = 632 units, and what does not fit is reached by scrolling.
      card->setFixedSize(px(kPhoneCardWidth), px(kPhoneHeight));
      line->addWidget(card);
      cards_.push_back(card);
    }
    // Done after the row has its layout and cards, as QScrollArea requires for the content to
    // show. The scroll area then owns the row.
    scroll_->setWidget(row);
    setFixedHeight(px(kPhoneHeight));
    return;
  }
  for (const KpiData& data : crmKpiData(kpi)) cards_.push_back(new CrmKpiCard(data, compact, this));
  place();
}

void CrmKpiStrip::setKpi(const std::optional<CrmKpi>& kpi) {
  const auto data = crmKpiData(kpi);
  // Safe to index because both lists come from crmKpiData and so have the same length.
  for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->setData(data[i]);
}

// The full strip has four columns or two, never three: at exactly 640 units it is still two. The
// result is at least 1, which the divisions in heightForWidth and place rely on.
int CrmKpiStrip::columnsFor(int width) const {
  if (phone_) return static_cast<int>(cards_.size());
  if (compact_) return static_cast<int>(cards_.size());
  const int columns = width > px(kWideFrom) ? 4 : 2;
  return std::clamp(columns, 1, static_cast<int>(cards_.size()));
}

int CrmKpiStrip::heightForWidth(int width) const {
  if (phone_) return px(kPhoneHeight);
  const int columns = columnsFor(width);
  // Division rounded up: four cards in two columns give (4 + 2 - 1) / 2 = 2 rows, in four columns
  // 7 / 4 = 1.
  const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
  const int cardHeight = cards_.empty() ? 0 : cards_.front()->sizeHint().height();
  return rows * cardHeight + (rows - 1) * px(kGap);
}

QSize CrmKpiStrip::sizeHint() const {
  // 720 units for the compact strip and 740 for the full one. The latter lies above the 640 limit,
  // so the hinted height is that of a single row.
  const int width = px(compact_ ? 4 * 180 : kWideFrom + 100);
  return {width, heightForWidth(width)};
}

void CrmKpiStrip::resizeEvent(QResizeEvent*) {
  place();
}

void CrmKpiStrip::place() {
  if (phone_) {
    scroll_->setGeometry(rect());
    return;
  }
  const int width = std::max(1, this->width());
  const int columns = columnsFor(width);
  const int gap = px(kGap);
  // The gaps are taken off before dividing: 500 pixels in two columns with a gap of 12 give cards
  // of 244. Pixels left over by the division stay empty at the right, and the lower limit of 1
  // covers a strip narrower than its gaps.
  const int cardWidth = std::max(1, (width - (columns - 1) * gap) / columns);
  const int cardHeight = cards_.empty() ? 0 : cards_.front()->sizeHint().height();
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // Fills row by row: in two columns the card with index 3 goes to column 1, row 1.
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    cards_[i]->setGeometry(column * (cardWidth + gap), row * (cardHeight + gap), cardWidth,
                           cardHeight);
  }
  // The height needed depends on the column count, so the parent's layout is told to ask for it
  // again.
  updateGeometry();
}

}  // namespace zelmora
