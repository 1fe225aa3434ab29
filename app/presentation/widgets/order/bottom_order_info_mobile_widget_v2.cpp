/*
 * Draws the bottom order bar and replaces its whole content when the Params, the language or the
 * scale change. rebuild() turns params_ into a fresh content_ tree: an optional strip with the
 * extra fee and the discount, then a second button beside the main one, which also carries the
 * total. paintEvent() paints the shadow band and the white face behind that tree, and rebuild()
 * keeps the band free through its top margin. The part pointers refer to the latest build, so they
 * must not be kept across a rebuild.
 */
#include "app/presentation/widgets/order/bottom_order_info_mobile_widget_v2.h"

#include <QtCore/QEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/bottom_info_parts.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using bottom_info::kSecondFace;
using bottom_info::orNothing;
constexpr QRgb kShadow = 0xFFE8EAEB;
constexpr QRgb kStripDivider = 0xFFE9EAEC;
// The shadow falls 4 upwards and blurs 4: it takes this much above the white face.
constexpr double kShadowBand = 8;

// Converts at the scale in force during the call, so a result is out of date once Scale::changed
// is raised; that signal therefore triggers a full rebuild.
int unit(double designUnits) {
  return Scale::px(Scale::w(designUnits));
}

}  // namespace

BottomOrderInfoMobileWidgetV2::BottomOrderInfoMobileWidgetV2(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  setObjectName(u"bottomOrderInfoMobileV2"_s);
  auto* layout = new QVBoxLayout(this);
  // The layout has to be in place before the first rebuild(), which adds the new content to it.
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
  connect(&Scale::instance(), &Scale::changed, this, [this] { rebuild(); });
}

void BottomOrderInfoMobileWidgetV2::setParams(Params params) {
  params_ = std::move(params);
  rebuild();
}

void BottomOrderInfoMobileWidgetV2::changeEvent(QEvent* event) {
  // The labels receive their texts while they are built, so a new language shows only after a
  // rebuild.
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

void BottomOrderInfoMobileWidgetV2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int band = unit(kShadowBand);
  // Runs from clear at the top to the full shadow colour where the white face begins. The first
  // stop is kShadow's own colour with alpha 0, so only the opacity changes on the way down.
  QLinearGradient shadow(0, 0, 0, band);
  shadow.setColorAt(0, QColor(0xE8, 0xEA, 0xEB, 0));
  shadow.setColorAt(1, color(kShadow));
  p.fillRect(QRect(0, 0, width(), band), shadow);
  p.fillRect(QRect(0, band, width(), height() - band), Qt::white);
}

void BottomOrderInfoMobileWidgetV2::rebuild() {
  // The old parts may be running the tap that asked for this rebuild.
  if (content_) {
    // deleteLater() keeps the old tree alive until the event loop gets to it. Hiding it at once
    // takes it out of sight and out of the layout's space, so it does not share the bar with the
    // new tree.
    content_->hide();
    content_->deleteLater();
  }
  // These parts are not created in every build. With hideAdvanceInfo set they would otherwise keep
  // pointing into the tree that is about to be deleted.
  strip_ = nullptr;
  extraFeeCell_ = discountCell_ = nullptr;

  const Params& p = params_;
  const auto& texts = t().common();
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  const bool withStrip = !p.config.hideAdvanceInfo;
  // The top margin is the shadow band plus the inner gap: 8 + 12 = 20 design units with the strip,
  // 8 + 16 = 24 without it.
  column->setContentsMargins(0, unit(kShadowBand) + unit(withStrip ? 12 : 16), 0, unit(12));
  column->setSpacing(0);
  const int side = unit(16);

  if (withStrip) {
    strip_ = new QWidget;
    strip_->setObjectName(u"advanceStrip"_s);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(side, 0, side, 0);
    row->setSpacing(unit(8));
    // The settings both cells have in common; each cell copies them and adds its own icon, colour
    // and tap.
    const MoneyRowOptions cell{.iconSize = 20,
                               .arrow = true,
                               .labelRole = TextRole::titleSmall,
                               .amountRole = TextRole::titleMedium,
                               .minAmountSize = 9};
    MoneyRowOptions fee = cell;
    fee.icon = u"assets/icons/ic_extra_fee.svg"_s;
    fee.amountColor = color(AppColors::secondaryText);
    // orNothing() copies the action into the new callback. A tap may therefore call setParams()
    // and replace params_ while that callback is still running.
    fee.onTap = orNothing(p.onExtraFee);
    extraFeeCell_ =
        new MoneyRow(texts.extraFee(), formatCurrency(p.orderInfo.extraFee.value_or(0)), fee);
    extraFeeCell_->setObjectName(u"extraFeeCell"_s);
    // A missing discount counts as 0, like a missing fee, so the cell is shown even when there is
    // nothing to deduct.
    MoneyRowOptions discount = cell;
    discount.icon = u"assets/icons/ic_discount.svg"_s;
    discount.amountColor = color(AppColors::success);
    discount.onTap = orNothing(p.onDiscount);
    discountCell_ =
        new MoneyRow(texts.discount(), negatedMoney(p.orderInfo.discount.value_or(0)), discount);
    discountCell_->setObjectName(u"discountCell"_s);
    auto* divider = new RoundedBox({.fill = color(kStripDivider), .radius = 0});
    divider->setFixedSize(1, unit(20));
    row->addWidget(extraFeeCell_, 1);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addWidget(discountCell_, 1);
    column->addWidget(strip_);
    column->addSpacing(unit(16));
  }

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(side, 0, side, 0);
  buttons->setSpacing(unit(16));

  const ButtonConfig& second = p.secondButton;
  // The design's orange on the light face reads below 4.5:1: its deepened hue is the default.
  const QColor secondText = second.isDisabled
                                ? color(AppColors::disabledLabel)
                                : second.textColor.value_or(color(AppColors::destructive));
  secondLabel_ = new FitLabel(second.title.value_or(texts.clearOrder()), TextRole::headlineMedium,
                              secondText, 12, 2);
  secondLabel_->setObjectName(u"secondTitle"_s);
  secondLabel_->setAlignment(Qt::AlignCenter);
  secondLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  ButtonOptions secondOptions;
  secondOptions.height = Theme::kButtonHeight;
  secondOptions.radius = 16;
  secondOptions.background = second.backgroundColor.value_or(color(kSecondFace));
  secondOptions.disabled = second.isDisabled;
  secondOptions.padding = QMargins(unit(12), 0, unit(12), 0);
  second_ = new ButtonContainer(secondLabel_, orNothing(second.onTap), secondOptions);
  second_->setObjectName(u"secondButton"_s);
  second_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // As wide as its title on one line where there is room, down to the title wrapped.
  const int secondPadding =
      std::max(0, second_->sizeHint().width() - secondLabel_->sizeHint().width());
  // The padding is what the button adds around its label. If the button asks for 164 and the label
  // for 140, it is 24, and a label minimum of 60 makes the button's minimum 84.
  second_->setMinimumWidth(secondLabel_->minimumWidth() + secondPadding);

  const ButtonConfig& mainConfig = p.mainButton;
  const bool mainOff = mainConfig.isDisabled;
  const QColor onMain = mainOff ? color(AppColors::disabledLabel) : QColor(Qt::white);
  auto* mainContent = new QWidget;
  auto* mainRow = new QHBoxLayout(mainContent);
  mainRow->setContentsMargins(0, 0, 0, 0);
  mainRow->setSpacing(unit(4));
  auto* figures = new QWidget;
  auto* figureColumn = new QVBoxLayout(figures);
  figureColumn->setContentsMargins(0, 0, 0, 0);
  figureColumn->setSpacing(0);
  caption_ = new FitLabel(texts.totalAmount(), TextRole::bodySmall, onMain, 12);
  caption_->setObjectName(u"totalCaption"_s);
  total_ = new FitLabel(formatCurrency(p.orderInfo.total), TextRole::headlineMedium, onMain, 11);
  total_->setObjectName(u"total"_s);
  figureColumn->addWidget(caption_);
  figureColumn->addWidget(total_);
  // At most 100 wide, but never narrower than the whole total at its smallest size: a long
  // amount shrinks and is never cut.
  const int wanted = std::max(caption_->sizeHint().width(), total_->sizeHint().width());
  const int needed = std::max(caption_->minimumWidth(), total_->minimumWidth());
  // With unit(100) at 100 pixels, a wanted 130 and a needed 80 give 100, a wanted 70 and a needed
  // 50 give 70, and a needed 110 gives 110 because the outer max wins.
  figures->setFixedWidth(std::max(needed, std::min(wanted, unit(100))));
  mainRow->addWidget(figures, 0);
  // Two lines of it fit inside the button's 8 above and below.
  mainTitle_ = new FitLabel(mainConfig.title.value_or(texts.payment()), TextRole::headlineSmall,
                            onMain, 11, 2);
  mainTitle_->setObjectName(u"mainTitle"_s);
  mainTitle_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mainRow->addWidget(mainTitle_, 1);
  ButtonOptions mainOptions;
  mainOptions.height = Theme::kButtonHeight;
  mainOptions.radius = 16;
  mainOptions.disabled = mainOff;
  mainOptions.padding = QMargins(unit(12), unit(8), unit(12), unit(8));
  main_ = new ButtonContainer(mainContent, orNothing(mainConfig.onTap), mainOptions);
  main_->setObjectName(u"mainButton"_s);
  // Needs both the finished button and its content, so it comes after main_ is created and before
  // its size hint is read for the fixed height.
  fillButton(main_, mainContent);
  main_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Its wrapping title would otherwise give the row a height for its width below the button's.
  main_->setFixedHeight(main_->sizeHint().height());
  second_->setFixedHeight(second_->sizeHint().height());
  // Added without stretch, while the main button gets 1, so spare width goes to the main button.
  buttons->addWidget(second_);
  buttons->addWidget(main_, 1);
  column->addLayout(buttons);
  layout()->addWidget(content_);
  // Shown now, not on the layout's later turn, so that no tap falls between the old parts and
  // the new.
  if (isVisible()) content_->show();
}

// Read from the label of the latest build, so it gives the formatted amount and not the raw number
// in params_.
QString BottomOrderInfoMobileWidgetV2::totalText() const {
  return total_->fullText();
}

// Gives the title in use, which is the default payment text when the config has none.
QString BottomOrderInfoMobileWidgetV2::mainTitle() const {
  return mainTitle_->fullText();
}

QString BottomOrderInfoMobileWidgetV2::secondTitle() const {
  return secondLabel_->fullText();
}

}  // namespace zelmora
