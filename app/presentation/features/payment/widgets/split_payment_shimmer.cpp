#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kShimmerRadius = 12;

int shimmerPx(double units) {
  return Scale::px(Scale::w(units));
}

basekit::Skeleton* shimmerBar(double height, std::optional<double> width) {
  auto* bar = new basekit::Skeleton(shimmerPx(height),
                                    width ? std::optional<double>(shimmerPx(*width)) : std::nullopt,
                                    Scale::px(Scale::r(kShimmerRadius)));
  bar->setObjectName(u"bar"_s);
  return bar;
}

QHBoxLayout* shimmerRow(double gap) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(shimmerPx(gap));
  return row;
}

}  // namespace

SplitPaymentShimmer::SplitPaymentShimmer(QWidget* parent) : QWidget(parent) {
  setObjectName(u"splitPaymentShimmer"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(shimmerPx(24), 0, shimmerPx(24), shimmerPx(24));
  column->setSpacing(0);

  auto* info = new QWidget;
  info->setObjectName(u"infoShimmer"_s);
  auto* tiles = shimmerRow(16);
  info->setLayout(tiles);
  tiles->addWidget(shimmerBar(72, std::nullopt), 1);
  tiles->addWidget(shimmerBar(72, std::nullopt), 1);
  column->addWidget(info);
  column->addSpacing(shimmerPx(24));

  auto* headings = shimmerRow(0);
  methods_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  methods_->setObjectName(u"methodsHeading"_s);
  amount_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  amount_->setObjectName(u"amountHeading"_s);
  headings->addWidget(methods_);
  headings->addStretch(1);
  headings->addWidget(amount_);
  headings->addSpacing(shimmerPx(kActionWidth));
  column->addLayout(headings);
  column->addSpacing(shimmerPx(16));

  for (int i = 0; i < kRows; ++i) {
    if (i > 0) column->addSpacing(shimmerPx(16));
    auto* line = new QWidget;
    line->setObjectName(u"rowShimmer"_s);
    auto* bars = shimmerRow(8);
    line->setLayout(bars);
    bars->addWidget(shimmerBar(Theme::kIconButtonSize, 240));
    bars->addWidget(shimmerBar(Theme::kIconButtonSize, std::nullopt), 1);
    bars->addWidget(shimmerBar(Theme::kIconButtonSize, kActionWidth));
    column->addWidget(line);
  }
  column->addStretch(1);
  retranslate();
}

void SplitPaymentShimmer::retranslate() {
  methods_->setText(kitText("payment.paymentMethods"));
  amount_->setText(kitText("payment.amount"));
}

void SplitPaymentShimmer::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
