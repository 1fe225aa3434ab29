/*
 * Draws the payout account as a scrolling column of cards, one for each payment instrument. The
 * constructor asks payoutInstrumentRows for the label and value pairs and turns each pair into a
 * line with infoRow, so what a card says is decided apart from how it looks.
 */
#include "app/presentation/features/payout/widgets/payout_info_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Used by both infoRow and payoutCardContrastPairs, so the listed contrast pair follows the colour
// that is drawn.
constexpr QRgb kPayoutLabel = AppColors::secondaryText;

QWidget* infoRow(const QString& label, const QString& value) {
  auto* row = new QWidget;
  row->setObjectName(u"payoutRow"_s);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(12)));
  auto* name = new ThemedLabel(label, TextRole::bodyLarge, color(kPayoutLabel));
  name->setObjectName(u"payoutLabel"_s);
  name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* text = new ThemedLabel(value, TextRole::titleLarge, color(AppColors::text));
  text->setObjectName(u"payoutValue"_s);
  // Server values are shown literally; by default a label would guess the format and could render
  // a value with tags in it as rich text.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A phone ends each value at the card's right edge.
  if (AppHandler::instance().isSmallDevice()) text->setAlignment(Qt::AlignRight | Qt::AlignTop);
  line->addWidget(name, 0, Qt::AlignTop);
  // The value takes the width left by the label and wraps within it.
  line->addWidget(text, 1);
  return row;
}

}  // namespace

// The order here is the order on the card. A card instrument gives five rows and any other gives
// six, with bank code and account in place of the last four digits. A missing value becomes an
// empty string, so its row stays. The "verified" row shows the account's status, the last row the
// instrument's own.
std::vector<std::pair<QString, QString>> payoutInstrumentRows(const UserPayout& account,
                                                              const PaymentInstrument& instrument) {
  const auto& p = t().payout();
  std::vector<std::pair<QString, QString>> rows{
      {p.merchantId(), account.merchantId.value_or(QString())},
      {t().common().name(), instrument.name.value_or(QString())},
      {p.verified(), account.status.value_or(QString())},
  };
  if (instrument.isCard()) {
    rows.emplace_back(p.lastFour(), instrument.lastFour.value_or(QString()));
  } else {
    rows.emplace_back(p.bankCode(), instrument.bankCode.value_or(QString()));
    rows.emplace_back(p.account(), instrument.maskedAccountNumber.value_or(QString()));
  }
  rows.emplace_back(p.status(), instrumentStatusText(statusContext(instrument)));
  return rows;
}

std::vector<ContrastPair> payoutCardContrastPairs() {
  return {{"payout label", kPayoutLabel, AppColors::surface},
          {"payout value", AppColors::text, AppColors::surface}};
}

PayoutInfoWidget::PayoutInfoWidget(const UserPayout& account, QWidget* parent) : QWidget(parent) {
  setObjectName(u"payoutInfo"_s);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget;
  panel->setMaximumWidth(Scale::px(kMaxWidth));
  auto* column = new QVBoxLayout(panel);
  const int pad = Scale::px(Scale::w(AppHandler::instance().isSmallDevice() ? 32 : 48));
  column->setContentsMargins(pad, pad, pad, pad);
  auto* scroll = new TransparentScrollArea;
  auto* list = new QWidget;
  auto* cardsColumn = new QVBoxLayout(list);
  cardsColumn->setContentsMargins(0, 0, 0, 0);
  cardsColumn->setSpacing(Scale::px(Scale::w(12)));
  // An account without instruments gives an empty panel.
  for (const PaymentInstrument& instrument : account.paymentInstruments) {
    auto* card = new RoundedFace(color(AppColors::surface), 16);
    card->setObjectName(u"payoutCard"_s);
    auto* rows = new QVBoxLayout(card);
    const int inner = Scale::px(Scale::w(24));
    rows->setContentsMargins(inner, inner, inner, inner);
    rows->setSpacing(Scale::px(Scale::w(12)));
    for (const auto& [label, value] : payoutInstrumentRows(account, instrument))
      rows->addWidget(infoRow(label, value));
    cardsColumn->addWidget(card);
    // cards_ just remembers the pointers; the widget tree owns the cards.
    cards_.push_back(card);
  }
  // Takes up spare height, so a few cards stay at the top instead of spreading out.
  cardsColumn->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  outer->addStretch(1);
  // With stretches of 1, 100 and 1 the panel gets nearly all the width, about 1000 of 1020 pixels,
  // until it reaches its maximum; beyond that the two sides share the rest and keep it centred.
  outer->addWidget(panel, 100);
  outer->addStretch(1);
}

}  // namespace zelmora
