/*
 * Builds the order column's footer from one Params value: optional chips on top, then a card with
 * the optional strip and the two buttons. The constructor, setParams, a language change and a
 * change of scale all lead to rebuild, which replaces the whole content from params_. Taps go
 * straight to the functions in Params; the widget changes no figures itself and waits for the next
 * setParams. Optional parts have null pointers when they are not shown, while the buttons and
 * their labels exist after every rebuild. Pointers taken from the accessors are stale after the
 * next rebuild.
 */
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/bottom_info_parts.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using bottom_info::kSecondFace;
using bottom_info::kSecondText;
using bottom_info::orNothing;
constexpr QRgb kDivider = 0xFFE9EAEC;

// Gives the chip a row layout that takes over the chip's own margins. They are read first and then
// cleared on the chip, since Qt applies the margins of the widget and of its layout together and
// the padding would otherwise count twice. Call it once per chip: a widget accepts only one
// layout. The chip is returned so that the caller can reach the new layout, and the casts below
// rely on it being a QHBoxLayout.
QWidget* chipContent(ChipWidget* chip) {
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(chip->contentsMargins());
  chip->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  return chip;
}

}  // namespace

// The outer layout must be in place before rebuild adds to it. The scale connection has this
// widget as its context, so Qt drops it when the widget is destroyed.
BottomOrderInfoWidgetV2::BottomOrderInfoWidgetV2(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  setObjectName(u"bottomOrderInfoV2"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
  // Its sizes are in design units: a new window size lays it out anew.
  connect(&Scale::instance(), &Scale::changed, this, [this] { rebuild(); });
}

// Replaces everything, actions included: a function left empty in the new Params is not carried
// over from the old ones.
void BottomOrderInfoWidgetV2::setParams(Params params) {
  params_ = std::move(params);
  rebuild();
}

// Texts are fetched during rebuild, so the stored params_ are enough to show the panel in the new
// language.
void BottomOrderInfoWidgetV2::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

void BottomOrderInfoWidgetV2::rebuild() {
  // The old parts may be running the tap that asked for this rebuild.
  if (content_) {
    // Hiding takes the old content out of the layout's reckoning immediately; the deletion itself
    // waits for the event loop.
    content_->hide();
    content_->deleteLater();
  }
  // These parts are built only when the config asks for them, so without the reset their accessors
  // would keep pointing into the content about to be deleted. The buttons and their labels are
  // left out because each rebuild assigns them anew.
  chipRow_ = nullptr;
  customerChip_ = nullptr;
  customerName_ = nullptr;
  customerClose_ = nullptr;
  noteChip_ = infoChip_ = nullptr;
  strip_ = nullptr;
  extraFeeCell_ = discountCell_ = nullptr;

  const Params& p = params_;
  const auto& texts = t().common();
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const int gap8 = Scale::px(Scale::w(8));

  // Chips, right-aligned: customer (as wide as it needs, up to what is left), note, information.
  if (p.config.showCustomer || p.config.showNote || p.config.showInfo) {
    column->addSpacing(gap8);
    chipRow_ = new QWidget;
    chipRow_->setObjectName(u"chipRow"_s);
    auto* row = new QHBoxLayout(chipRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap8);
    // The stretch comes before the chips and takes the free width, which pushes them to the right.
    row->addStretch(1);
    if (p.config.showCustomer) {
      customerChip_ = new ChipWidget(orNothing(p.customerInfo.onAdd));
      customerChip_->setObjectName(u"customerChip"_s);
      auto* chipRowLayout = static_cast<QHBoxLayout*>(chipContent(customerChip_)->layout());
      chipRowLayout->addWidget(
          new SvgIcon(u"assets/icons/member.svg"_s, {.width = 20, .height = 20}));
      // An empty name means no customer: the chip then shows its own word and gets no remove
      // button.
      const bool hasName = !p.customerInfo.name.isEmpty();
      customerName_ = new ElidedLabel(hasName ? p.customerInfo.name : texts.customer(),
                                      TextRole::titleSmall, 1);
      customerName_->setObjectName(u"customerName"_s);
      // As wide as the name needs, up to a third of the window; longer names are cut. The hint,
      // not the rounded advance, which at some scales is a pixel short and cuts the name.
      customerName_->setMinimumWidth(
          std::min(customerName_->sizeHint().width(), Scale::px(Scale::sw(1.0 / 3))));
      // The chip's own word, shown while the cart has no customer, is never cut.
      if (!hasName) customerName_->setWhole(true);
      // The name takes the spare width inside the chip, while the icons beside it keep theirs.
      chipRowLayout->addWidget(customerName_, 1);
      if (hasName) {
        customerClose_ = new InkwellWidget(
            new SvgIcon(u"assets/icons/ic_close.svg"_s, {.width = 16, .height = 16}),
            orNothing(p.customerInfo.onRemove));
        customerClose_->setObjectName(u"customerRemove"_s);
        chipRowLayout->addWidget(customerClose_);
      }
      // Maximum makes the size hint the upper limit: the chip may shrink in a tight row but does
      // not grow into the space of the stretch.
      customerChip_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
      row->addWidget(customerChip_, 0);
    }
    if (p.config.showNote) {
      noteChip_ = new ChipWidget(orNothing(p.onNote));
      noteChip_->setObjectName(u"noteChip"_s);
      auto* l = static_cast<QHBoxLayout*>(chipContent(noteChip_)->layout());
      l->addWidget(new SvgIcon(u"assets/icons/note.svg"_s, {.width = 20, .height = 20}));
      l->addWidget(new ThemedLabel(texts.note(), TextRole::titleSmall));
      row->addWidget(noteChip_);
    }
    if (p.config.showInfo) {
      infoChip_ = new ChipWidget(orNothing(p.onInfo));
      infoChip_->setObjectName(u"infoChip"_s);
      auto* l = static_cast<QHBoxLayout*>(chipContent(infoChip_)->layout());
      l->addWidget(new SvgIcon(u"assets/icons/ic_info_circle.svg"_s, {.width = 20, .height = 20}));
      row->addWidget(infoChip_);
    }
    column->addWidget(chipRow_);
  }
  // Added with or without chips, so the card has a gap of 8 above it in either case.
  column->addSpacing(gap8);

  auto* card = new RoundedBox({.fill = Qt::white, .radius = 16, .allCorners = false});
  card->setObjectName(u"orderCard"_s);
  auto* inner = new QVBoxLayout(card);
  inner->setContentsMargins(Scale::px(Scale::w(16)), Scale::px(Scale::w(24)),
                            Scale::px(Scale::w(16)), Scale::px(Scale::w(24)));
  inner->setSpacing(0);
  // When hidden, the strip goes together with the 24 below it, so the buttons move up to the
  // card's top margin.
  if (!p.config.hideAdvanceInfo) {
    strip_ = new QWidget;
    strip_->setObjectName(u"advanceStrip"_s);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Scale::px(Scale::w(12)));
    // No fee shows as a zero amount; the cell stays, because it is also where a tap starts
    // onExtraFee.
    extraFeeCell_ = new MoneyRow(texts.extraFee(), formatCurrency(p.orderInfo.extraFee.value_or(0)),
                                 {.icon = u"assets/icons/ic_extra_fee.svg"_s,
                                  .arrow = true,
                                  .amountColor = color(AppColors::secondaryText),
                                  .minAmountSize = 9,
                                  .onTap = orNothing(p.onExtraFee)});
    extraFeeCell_->setObjectName(u"extraFeeCell"_s);
    // The stored discount is positive and only its text is negated: 500 cents is shown as minus
    // 500 cents.
    discountCell_ = new MoneyRow(texts.discount(), negatedMoney(p.orderInfo.discount.value_or(0)),
                                 {.icon = u"assets/icons/ic_discount.svg"_s,
                                  .arrow = true,
                                  .amountColor = color(AppColors::success),
                                  .minAmountSize = 9,
                                  .onTap = orNothing(p.onDiscount)});
    discountCell_->setObjectName(u"discountCell"_s);
    auto* divider = new RoundedBox({.fill = color(kDivider), .radius = 0});
    // The width is one pixel at every scale; only the height follows the window.
    divider->setFixedSize(1, Scale::px(Scale::w(20)));
    // Equal stretch on both cells lets them share the strip's width around the divider.
    row->addWidget(extraFeeCell_, 1);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addWidget(discountCell_, 1);
    inner->addWidget(strip_);
    inner->addSpacing(Scale::px(Scale::w(24)));
  }

  // The second button at its own width, then the main button filling the rest.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(Scale::px(Scale::w(16)));
  const ButtonConfig& second = p.secondButton;
  // The disabled colour wins over a text colour from the config. The background below has no such
  // case and keeps the configured colour.
  const QColor secondText = second.isDisabled ? color(AppColors::disabledLabel)
                                              : second.textColor.value_or(color(kSecondText));
  // On a narrow panel the title wraps to give the amounts of the main button their room.
  auto* secondLabel = new FitLabel(second.title.value_or(texts.clearOrder()),
                                   TextRole::headlineMedium, secondText, 12, 2);
  secondLabel->setObjectName(u"secondTitle"_s);
  secondLabel->setAlignment(Qt::AlignCenter);
  secondLabel_ = secondLabel;
  ButtonOptions secondOptions;
  secondOptions.height = 64;
  secondOptions.background = second.backgroundColor.value_or(color(kSecondFace));
  secondOptions.disabled = second.isDisabled;
  second_ = new ButtonContainer(secondLabel, orNothing(second.onTap), secondOptions);
  second_->setObjectName(u"secondButton"_s);
  // As wide as its title on one line where there is room, down to the title wrapped.
  secondLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  second_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // What the button adds around its label is the difference of the two hints. With a button hint
  // of 150 and a label hint of 110 that is 40; a label minimum of 60 then gives the button a
  // minimum of 100. Without this minimum the row could squeeze the button below what the wrapped
  // title needs. The max keeps the padding from going negative.
  const int secondPadding =
      std::max(0, second_->sizeHint().width() - secondLabel->sizeHint().width());
  second_->setMinimumWidth(secondLabel->minimumWidth() + secondPadding);

  const ButtonConfig& mainConfig = p.mainButton;
  const bool mainOff = mainConfig.isDisabled;
  // Shared by the count, the total and the title, so they change together when the button is
  // disabled.
  const QColor onMain = mainOff ? color(AppColors::disabledLabel) : QColor(Qt::white);
  auto* mainContent = new QWidget;
  auto* mainRow = new QHBoxLayout(mainContent);
  mainRow->setContentsMargins(0, 0, 0, 0);
  mainRow->setSpacing(Scale::px(Scale::w(8)));
  mainRow->addWidget(new BagIconBox(Theme::kIconButtonSize, mainOff));
  auto* figures = new QVBoxLayout;
  figures->setSpacing(Scale::px(Scale::w(4)));
  count_ =
      new FitLabel(texts.countItem({.n = p.orderInfo.itemCount}), TextRole::titleSmall, onMain, 11);
  count_->setObjectName(u"itemCount"_s);
  total_ = new FitLabel(formatCurrency(p.orderInfo.total), TextRole::headlineMedium, onMain, 11);
  total_->setObjectName(u"total"_s);
  figures->addWidget(count_);
  figures->addWidget(total_);
  // The figures and the title both have stretch 1, so neither is favoured when the width left by
  // the bag icon is shared out.
  mainRow->addLayout(figures, 1);
  mainTitle_ = new FitLabel(mainConfig.title.value_or(texts.placeToTable()),
                            TextRole::headlineMedium, onMain, 11, 2);
  mainTitle_->setObjectName(u"mainTitle"_s);
  mainTitle_->setAlignment(Qt::AlignCenter);
  mainRow->addWidget(mainTitle_, 1);
  ButtonOptions mainOptions;
  mainOptions.height = 64;
  mainOptions.disabled = mainOff;
  mainOptions.padding = QMargins(Scale::px(Scale::w(8)), 0, Scale::px(Scale::w(16)), 0);
  main_ = new ButtonContainer(mainContent, orNothing(mainConfig.onTap), mainOptions);
  main_->setObjectName(u"mainButton"_s);
  fillButton(main_, mainContent);
  main_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  buttons->addWidget(second_);
  buttons->addWidget(main_, 1);
  // Joining the card's layout is what gives both buttons their parent widget; before this they
  // have none.
  inner->addLayout(buttons);
  column->addWidget(card);
  // In the constructor the panel is not visible yet, so the call below is skipped and Qt shows the
  // content together with the panel.
  layout()->addWidget(content_);
  // Shown now, not on the layout's later turn: until then the panel has no buttons at all (the
  // old ones are hidden), and a tap on Place in that turn, as right after a payment when the
  // cart changes several times, would be lost.
  if (isVisible()) content_->show();
}

// Without a customer this is the chip's own word, not an empty string; empty means the chip is not
// shown. Use customerClose() to tell whether a customer is set.
QString BottomOrderInfoWidgetV2::customerText() const {
  return customerName_ ? customerName_->fullText() : QString();
}

// The label exists from the constructor on, so no null check is needed here or in the getters
// below.
QString BottomOrderInfoWidgetV2::countText() const {
  return count_->fullText();
}

QString BottomOrderInfoWidgetV2::totalText() const {
  return total_->fullText();
}

// Read from the label, so it includes the default title used when the config gives none.
QString BottomOrderInfoWidgetV2::mainTitle() const {
  return mainTitle_->fullText();
}

QString BottomOrderInfoWidgetV2::secondTitle() const {
  return secondLabel_->fullText();
}

}  // namespace zelmora
