/*
 * Shows one extra fee as a card with a checkbox, a title with the fee's value, and the fee's name
 * below. The constructor lays out empty labels, and render() fills in everything that depends on
 * the state or the language. The constructor, setState and a language change all go through
 * render(), so the card is never updated piecemeal. A tap does not change the selection here; it
 * is reported through the base class's tap, and the new state is expected back through setState.
 */
#include "app/presentation/widgets/order/extra_fee_item_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/json/number_text.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ExtraFeeItemWidget::ExtraFeeItemWidget(ExtraFee fee, bool selected, bool required,
                                       std::function<void()> onTap, QColor background,
                                       QWidget* parent)
    : FocusTapTarget(std::move(onTap), Options{.radius = 12}, parent),
      fee_(std::move(fee)),
      selected_(selected),
      required_(required),
      background_(background) {
  setObjectName(u"extraFeeItem"_s);
  title_ = new RowLabel(QString(), TextRole::titleSmall, color(AppColors::text));
  title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  value_ = new RowLabel(QString(), TextRole::headlineSmall, color(row_colors::valueBlue));
  value_->setObjectName(u"extraFeeValue"_s);
  value_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  name_ = new RowLabel(QString(), TextRole::bodyMedium, color(AppColors::text));
  name_->setObjectName(u"extraFeeName"_s);

  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->setSpacing(0);
  titleRow->addWidget(title_);
  titleRow->addSpacing(Scale::px(Scale::w(8)));
  titleRow->addWidget(value_);
  // Takes up the spare width, so the value stays beside the title instead of moving to the far
  // edge.
  titleRow->addStretch(1);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(4)));
  column->addStretch(1);
  column->addLayout(titleRow);
  column->addWidget(name_);
  column->addStretch(1);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  row->addLayout(column, 1);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
  // Must come after the row layout is installed, because render() inserts the checkbox into it.
  render();
}

// Replaces the whole state at once; the tap callback given at construction stays.
void ExtraFeeItemWidget::setState(ExtraFee fee, bool selected, bool required, QColor background) {
  fee_ = std::move(fee);
  selected_ = selected;
  required_ = required;
  background_ = background;
  render();
}

// A missing isPercent counts as a fixed amount, and a missing percent or cents counts as 0, so a
// fee without figures still gets a text.
QString ExtraFeeItemWidget::valueText(const ExtraFee& fee) {
  if (fee.isPercent.value_or(false)) {
    return QString::fromStdString(formatDouble(fee.percent.value_or(0))) + u'%';
  }
  return formatCurrency(fee.cents.value_or(0));
}

QString ExtraFeeItemWidget::titleText() const {
  return title_->fullText() + u"  "_s + value_->fullText();
}

void ExtraFeeItemWidget::render() {
  // A required fee is shown ticked even when selected_ is false.
  const bool ticked = selected_ || required_;
  // The checkbox's colours are fixed when it is made: a required fee has a grey one.
  if (!checkBox_ || checkRequired_ != required_) {
    delete checkBox_;
    const QColor active = required_ ? color(AppColors::secondaryLabel) : color(AppColors::primary);
    // The checkbox's new value is ignored: the tick is set from the state below, not from what was
    // clicked.
    checkBox_ = new CheckBoxWidget(
        ticked, [this](bool) { tap(); }, CheckBoxOptions{.activeColor = active});
    checkBox_->setObjectName(u"extraFeeCheck"_s);
    // A tap on the checkbox is a tap on the card.
    checkBox_->setFocusPolicy(Qt::NoFocus);
    // The unchecked cast relies on the constructor having made this layout a QHBoxLayout. Index 0
    // puts a rebuilt checkbox back in front of the text.
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, checkBox_, 0, Qt::AlignVCenter);
    checkRequired_ = required_;
  }
  // Needed for a kept checkbox as well, since the selection can change while required_ does not.
  checkBox_->setValue(ticked);
  setFill(required_ ? color(AppColors::background) : background_);
  setTapEnabled(!required_);
  title_->setFullText(t().common().extraFee());
  value_->setFullText(valueText(fee_));
  // A fee without a name leaves just the bullet.
  name_->setFullText(u"\u2022 "_s + fee_.name.value_or(QString()));
}

// The title is translated text stored in a label, so it has to be fetched again when the language
// changes.
void ExtraFeeItemWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) render();
  FocusTapTarget::changeEvent(event);
}

}  // namespace zelmora
