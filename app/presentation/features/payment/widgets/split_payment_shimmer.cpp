/*
 * Draws a placeholder in the shape of the split-payment content: two info bars, the headings and
 * kRows rows of bars. The constructor picks the phone or the desktop form once, and both end in
 * retranslate, which fills in the headings. The headings are real translated labels, so they
 * follow a language change, while the bars carry no data.
 */
#include "app/presentation/features/payment/widgets/split_payment_shimmer.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/payment/widgets/payment_summary_widget.h"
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

// Without a width, nullopt goes on to Skeleton and the bar's layout decides: by stretch on the
// desktop, by the column on the phone. A given width is scaled like the height.
basekit::Skeleton* shimmerBar(double height, std::optional<double> width) {
  auto* bar = new basekit::Skeleton(shimmerPx(height),
                                    width ? std::optional<double>(shimmerPx(*width)) : std::nullopt,
                                    Scale::px(Scale::r(kShimmerRadius)));
  bar->setObjectName(u"bar"_s);
  return bar;
}

// The layout comes back without a parent; the caller hands it over with setLayout or addLayout.
QHBoxLayout* shimmerRow(double gap) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(shimmerPx(gap));
  return row;
}

// A rounded face of one colour.
class ShimmerFace : public QWidget {
 public:
  ShimmerFace(QColor fill, double radius) : fill_(fill), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override { paintRoundedPanel(this, fill_, radius_); }

 private:
  QColor fill_;
  double radius_;
};

}  // namespace

// Has to set methods_, since the constructor calls retranslate right after it. The phone form has
// no amount heading and leaves amount_ alone.
void SplitPaymentShimmer::buildPhone() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(shimmerPx(16), shimmerPx(4), shimmerPx(16), shimmerPx(24));
  column->setSpacing(0);
  auto* info = new QWidget;
  info->setObjectName(u"infoShimmer"_s);
  auto* tiles = new QVBoxLayout(info);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(shimmerPx(8));
  tiles->addWidget(shimmerBar(54, std::nullopt));
  tiles->addWidget(shimmerBar(54, std::nullopt));
  column->addWidget(info);
  column->addSpacing(shimmerPx(24));
  methods_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  methods_->setObjectName(u"methodsHeading"_s);
  column->addWidget(methods_);
  column->addSpacing(shimmerPx(16));
  for (int i = 0; i < kRows; ++i) {
    // The gap goes between rows only: three rows would get two gaps.
    if (i > 0) column->addSpacing(shimmerPx(16));
    auto* card = new ShimmerFace(QColor::fromRgba(0xFFF4F5F5), 16);
    card->setObjectName(u"rowShimmer"_s);
    card->setFixedHeight(shimmerPx(kPhoneRowHeight));
    auto* boxes = new QVBoxLayout(card);
    // With the card at 124, padding of 10 at top and bottom leaves 104, and the gap of 8 leaves
    // 96, or 48 for each box. The box's own padding of 4 on both sides then leaves 40.
    const int pad = shimmerPx(10);
    boxes->setContentsMargins(pad, pad, pad, pad);
    boxes->setSpacing(shimmerPx(8));
    for (int b = 0; b < 2; ++b) {
      auto* box = new ShimmerFace(Qt::white, 12);
      auto* inside = new QHBoxLayout(box);
      const int in = shimmerPx(4);
      inside->setContentsMargins(in, in, in, in);
      // The card's 124 leave 40 for each bar inside its padded box.
      inside->addWidget(shimmerBar(40, 200));
      inside->addStretch(1);
      boxes->addWidget(box, 1);
    }
    column->addWidget(card);
  }
  column->addStretch(1);
}

SplitPaymentShimmer::SplitPaymentShimmer(QWidget* parent) : QWidget(parent) {
  setObjectName(u"splitPaymentShimmer"_s);
  if (AppHandler::instance().isSmallDevice()) {
    buildPhone();
    retranslate();
    // Going on would try to give the widget a second layout, which Qt refuses.
    return;
  }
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
  // Reserves the width of the rows' last bar, so the amount heading stays clear of it.
  headings->addSpacing(shimmerPx(kActionWidth));
  column->addLayout(headings);
  column->addSpacing(shimmerPx(16));

  for (int i = 0; i < kRows; ++i) {
    if (i > 0) column->addSpacing(shimmerPx(16));
    auto* line = new QWidget;
    line->setObjectName(u"rowShimmer"_s);
    auto* bars = shimmerRow(8);
    line->setLayout(bars);
    // 240 equals SplitPaymentMethodItem::kMethodWidth. The outer bars are fixed and the middle one
    // takes the rest: the line's width less 240, kActionWidth and two gaps of 8.
    bars->addWidget(shimmerBar(Theme::kIconButtonSize, 240));
    bars->addWidget(shimmerBar(Theme::kIconButtonSize, std::nullopt), 1);
    bars->addWidget(shimmerBar(Theme::kIconButtonSize, kActionWidth));
    column->addWidget(line);
  }
  // Takes up the spare height, so the rows stay together at the top.
  column->addStretch(1);
  retranslate();
}

void SplitPaymentShimmer::retranslate() {
  methods_->setText(kitText("payment.paymentMethods"));
  // Only the desktop form creates this heading, hence the check.
  if (amount_) amount_->setText(kitText("payment.amount"));
}

void SplitPaymentShimmer::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
