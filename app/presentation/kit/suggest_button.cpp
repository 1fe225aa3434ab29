/*
 * Turns a quick value into display texts and builds the tile that shows them. suggestTexts picks
 * the format by look; the constructor calls it once and creates labels just for the parts that
 * have text, so prefix_ and second_ stay null for looks without them. Texts and height are set at
 * construction and not refreshed here.
 */
#include "app/presentation/kit/suggest_button.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The light grey of the quick-value tiles (the field face; dark text on it passes 4.5:1).
constexpr QRgb kSuggestFace = AppColors::fieldFill;

// Cuts the fraction instead of rounding: 12.9 shows as "12".
QString numberText(double value) {
  return QString::number(static_cast<qint64>(value));
}

}  // namespace

SuggestTexts suggestTexts(const SuggestValue& value) {
  using Look = SuggestValue::Look;
  switch (value.look) {
    case Look::guestCount:
      return {{}, numberText(value.value), {}};
    case Look::splitAmount:
      return {value.label + u": "_s, formatCurrency(value.value), {}};
    case Look::cashReceived: {
      CurrencyFormat units;
      // The value is in whole units here, so the formatter must not take it for cents;
      // cashReceived and withdrawal both need this.
      units.isCent = false;
      return {{}, (value.plus ? u"+"_s : QString()) + formatCurrency(value.value, units), {}};
    }
    case Look::tip:
      return {{}, numberText(value.value) + u"%"_s, u"("_s + formatCurrency(value.amount) + u")"_s};
    case Look::withdrawal: {
      CurrencyFormat units;
      units.isCent = false;
      return {{}, formatCurrency(value.value, units), {}};
    }
    case Look::discountPercent:
      // Unlike the tip, a blank stands before the sign: 10 gives "10 %".
      return {{}, numberText(value.value) + u" %"_s, {}};
  }
  // The switch has no default, so a compiler can warn when a new Look lacks a case; a value
  // outside the enum ends here with three empty texts.
  return {};
}

int SuggestButtonWidget::heightFor(SuggestValue::Look look) {
  return look == SuggestValue::Look::guestCount || look == SuggestValue::Look::discountPercent ? 44
                                                                                               : 48;
}

SuggestButtonWidget::SuggestButtonWidget(SuggestValue value, std::function<void()> onTap,
                                         QWidget* parent)
    : InkwellWidget(new RoundedFace(QColor::fromRgba(kSuggestFace), 8), std::move(onTap), {}, 8,
                    parent),
      value_(std::move(value)) {
  // Reads value_, not the parameter, which was moved from in the initialiser list.
  const SuggestTexts texts = suggestTexts(value_);
  // The look is not part of the name: a 20 percent tip and a guest count of 20 are both
  // "suggest_20" until the host renames one.
  setObjectName(u"suggest_"_s + numberText(value_.value));
  markAsKey();
  setFixedHeight(Scale::px(Scale::w(heightFor(value_.look))));
  setCursor(Qt::PointingHandCursor);

  QWidget* face = child();
  auto* column = new QVBoxLayout(face);
  const int pad = Scale::px(Scale::w(4));
  column->setContentsMargins(pad, 0, pad, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  // Equal stretches on both sides keep the prefix and the main text together in the middle of the
  // tile.
  row->addStretch(1);
  if (!texts.prefix.isEmpty()) {
    prefix_ = new ThemedLabel(texts.prefix, TextRole::titleSmall, color(AppColors::secondaryText));
    prefix_->setObjectName(u"suggestPrefix"_s);
    row->addWidget(prefix_);
  }
  main_ = new ThemedLabel(texts.main, TextRole::titleMedium, color(AppColors::text));
  main_->setObjectName(u"suggestText"_s);
  row->addWidget(main_);
  row->addStretch(1);
  column->addStretch(1);
  column->addLayout(row);
  if (!texts.second.isEmpty()) {
    second_ = new ThemedLabel(texts.second, TextRole::labelSmall, color(AppColors::secondaryText));
    second_->setObjectName(u"suggestSecond"_s);
    second_->setAlignment(Qt::AlignCenter);
    column->addWidget(second_);
  }
  column->addStretch(1);
}

}  // namespace zelmora
