/*
 * Shows one order discount as a tappable ticket card. The constructor builds empty labels and the
 * layout, and render() fills them from discount_, disabled_ and selected_. setState() and a
 * language change both go through render(), so the card's look follows from those three members
 * alone. Painting draws the ticket shape first and leaves the rest to the base class.
 */
#include "app/presentation/widgets/order/discount_item_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

DiscountItemWidget::DiscountItemWidget(Discount discount, bool disabled, bool selected,
                                       std::function<void()> onTap, QWidget* parent)
    : FocusTapTarget(std::move(onTap), Options{.radius = 8}, parent),
      discount_(std::move(discount)),
      disabled_(disabled),
      selected_(selected) {
  setObjectName(u"discountItem"_s);
  name_ =
      new RowLabel(QString(), TextRole::headlineSmall, color(AppColors::text), RowLabel::Face{}, 4);
  name_->setObjectName(u"discountName"_s);
  value_ = new RowLabel(QString(), TextRole::headlineSmall, color(row_colors::valueBlue));
  value_->setObjectName(u"discountValue"_s);
  value_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  description_ = new RowLabel(QString(), TextRole::bodyMedium, color(AppColors::disabledLabel),
                              RowLabel::Face{}, 2);
  description_->setObjectName(u"discountDescription"_s);

  auto* titleRow = new QHBoxLayout;
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->setSpacing(Scale::px(Scale::w(8)));
  // The name takes all the spare width, and the value keeps to what it needs. Both are aligned to
  // the top, so the value stays beside the first line of a long name.
  titleRow->addWidget(name_, 1, Qt::AlignTop);
  titleRow->addWidget(value_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(4)));
  // The stretches above and below centre the text when the card is taller than its content.
  column->addStretch(1);
  column->addLayout(titleRow);
  column->addWidget(description_);
  column->addStretch(1);
  // render() casts layout() back to QHBoxLayout to insert the checkbox, so the card's top layout
  // must stay of this type.
  auto* row = new QHBoxLayout(this);
  // The left fifth holds the checkbox before the ticket's perforation.
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(12)), pad, Scale::px(Scale::w(12)));
  row->setSpacing(Scale::px(Scale::w(24)));
  row->addLayout(column, 1);
  setMinimumHeight(Scale::px(Scale::w(kMinHeight)));
  render();
}

// Replaces what is shown but keeps the tap callback given at construction.
void DiscountItemWidget::setState(Discount discount, bool disabled, bool selected) {
  discount_ = std::move(discount);
  disabled_ = disabled;
  selected_ = selected;
  render();
}

QString DiscountItemWidget::titleText() const {
  if (name_->fullText().isEmpty()) return value_->fullText();
  return name_->fullText() + u"  "_s + value_->fullText();
}

void DiscountItemWidget::render() {
  // The checkbox's colours are fixed when it is made: green while enabled, grey when not.
  if (!checkBox_ || checkEnabled_ != !disabled_) {
    // On the first run the pointer is null and the delete does nothing. Later the old box leaves
    // the layout when it is destroyed, so the new one takes its place at index 0.
    delete checkBox_;
    const QColor active = disabled_ ? color(AppColors::secondaryLabel) : color(AppColors::success);
    checkBox_ = new CheckBoxWidget(
        false, [this](bool) { tap(); }, CheckBoxOptions{.activeColor = active});
    checkBox_->setObjectName(u"discountCheck"_s);
    // Keyboard focus stays on the card, so Tab stops once per discount.
    checkBox_->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, checkBox_, 0, Qt::AlignVCenter);
    checkEnabled_ = !disabled_;
  }
  // A disabled card shows no tick even when selected_ is true; the flag itself is kept.
  checkBox_->setValue(selected_ && !disabled_);
  setTapEnabled(!disabled_);
  // A manual discount gets the translated word in place of its name, which is why a language
  // change has to render again.
  const bool manual = discount_.discountType == DiscountType::kiosk;
  name_->setFullText(manual ? t().common().discount() : discount_.name.value_or(QString()));
  name_->setVisible(!name_->fullText().isEmpty());
  value_->setFullText(discount_.stringValue());
  const QString description = discount_.description.value_or(QString());
  description_->setFullText(u"+ "_s + description);
  // The text above holds at least "+ ", so visibility is decided by the description itself.
  description_->setVisible(!description.isEmpty());
  update();
}

void DiscountItemWidget::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before the base class paints, since Qt allows only one
    // active painter on a widget at a time.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disabled_ ? color(AppColors::disabled) : QColor(Qt::white));
    p.drawPath(TicketClipper::scaled().getClip(QSizeF(size())));
  }
  FocusTapTarget::paintEvent(event);
}

void DiscountItemWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) render();
  FocusTapTarget::changeEvent(event);
}

}  // namespace zelmora
