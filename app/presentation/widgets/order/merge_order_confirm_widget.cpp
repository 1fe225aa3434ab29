/*
 * Builds the content of a merge confirmation and leaves the dialog itself to
 * TableConfirmActionWidget. The constructor passes both order numbers to mergeParams(), which
 * fills in the texts, the callback and two panels made by adjustmentList(). Both panels name the
 * same kinds, taken from shownKinds(); only heading, icon and tint tell what is kept from what is
 * dropped.
 */
#include "app/presentation/widgets/order/merge_order_confirm_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Looks the name up in the current language at each call, so a stored result does not follow a
// later language change.
QString toName(NotApplyCurrentEnum value) {
  switch (value) {
    case NotApplyCurrentEnum::discount_on_categories:
      return t().tableOrder().discountOnCategories();
    case NotApplyCurrentEnum::voucher:
      return t().tableOrder().voucher();
    case NotApplyCurrentEnum::discount_on_bill:
      return t().tableOrder().discountOnBill();
    case NotApplyCurrentEnum::member:
      return t().tableOrder().member();
    case NotApplyCurrentEnum::extra_fee:
      return t().common().extraFee();
  }
  // Reached only by a value outside the enumerators. As the switch has no default, a compiler can
  // warn when a new kind lacks a name.
  return {};
}

namespace {

constexpr QRgb kPanelGrey = 0xFFF4F5F5;
constexpr QRgb kCheckGreen = 0xFF48C70C;

int mergeUnit(double n) {
  return Scale::px(Scale::w(n));
}

// A grey panel: its heading, then each name behind its mark, in a centred row (a column on a
// phone).
QWidget* adjustmentList(const QString& name, const QString& heading, const QString& icon,
                        std::optional<QColor> tint) {
  auto* panel = new RoundedBox({.fill = color(kPanelGrey), .radius = 12});
  panel->setObjectName(name);
  auto* column = new QVBoxLayout(panel);
  const int pad = mergeUnit(12);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(mergeUnit(8));
  auto* title = new ElidedLabel(heading, TextRole::titleSmall, 2);
  // The name prefix keeps the two panels apart: "applyList" gives "applyListHeading" and
  // "applyListItem", the latter shared by all items of that panel.
  title->setObjectName(name + u"Heading"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  const bool stacked = kitIsSmallDevice();
  QBoxLayout* names = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout)
                              : static_cast<QBoxLayout*>(new QHBoxLayout);
  names->setSpacing(mergeUnit(stacked ? 8 : 16));
  // In a row, one stretch here and one after the loop centre the items as a group. In a column
  // each item has its own pair of stretches instead, so every line is centred by itself.
  if (!stacked) names->addStretch(1);
  for (NotApplyCurrentEnum kind : MergeOrderConfirmWidget::shownKinds()) {
    auto* item = new QHBoxLayout;
    item->setSpacing(mergeUnit(4));
    if (stacked) item->addStretch(1);
    item->addWidget(new SvgIcon(icon, {.width = 20, .height = 20, .tint = tint}));
    auto* label = new ThemedLabel(toName(kind), TextRole::bodyMedium);
    label->setObjectName(name + u"Item"_s);
    item->addWidget(label);
    if (stacked) item->addStretch(1);
    names->addLayout(item);
  }
  if (!stacked) names->addStretch(1);
  column->addLayout(names);
  return panel;
}

TableConfirmActionWidget::Params mergeParams(const QString& target, const QString& source,
                                             std::function<void()> onConfirm) {
  const auto& texts = t().tableOrder();
  TableConfirmActionWidget::Params params;
  params.title = texts.confirmMergeOrderTitle();
  // The source goes first and the target second, the reverse of this function's parameters.
  // Swapping them would announce the merge in the wrong direction.
  params.value = texts.mergeOrderNo({.order1 = source, .order2 = target});
  params.icon = u"assets/icons/ic_merge_order.svg"_s;
  params.description = texts.descriptionConfirmMerge();
  params.onConfirm = std::move(onConfirm);
  // Two order numbers of four digits and the words between them fit two lines of the tablet's
  // popup at 40; larger, the second number was cut. The phone's popup spans the screen.
  params.valueSize = kitIsSmallDevice() ? 48 : 40;
  auto* lists = new QWidget;
  auto* column = new QVBoxLayout(lists);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(mergeUnit(8));
  // The target's number heads the list of what applies and the source's the list of what does not,
  // matching the direction of the merge.
  column->addWidget(adjustmentList(u"applyList"_s, texts.orderApply({.numberOrder = target}),
                                   u"assets/icons/ic_done.svg"_s, color(kCheckGreen)));
  column->addWidget(adjustmentList(u"notApplyList"_s, texts.orderNotApply({.numberOrder = source}),
                                   u"assets/icons/ic_multiply.svg"_s, std::nullopt));
  params.extra = lists;
  return params;
}

}  // namespace

// The vector is built on the first call and lives until the program ends, so the returned
// reference stays valid. Adding a kind here adds it to both panels at once.
const std::vector<NotApplyCurrentEnum>& MergeOrderConfirmWidget::shownKinds() {
  static const std::vector<NotApplyCurrentEnum> kinds{NotApplyCurrentEnum::discount_on_bill,
                                                      NotApplyCurrentEnum::extra_fee};
  return kinds;
}

// mergeParams() runs before the base class is constructed, which is why it is a free function that
// needs nothing from this object.
MergeOrderConfirmWidget::MergeOrderConfirmWidget(const QString& targetNumber,
                                                 const QString& sourceNumber,
                                                 std::function<void()> onConfirm, QWidget* parent)
    : TableConfirmActionWidget(mergeParams(targetNumber, sourceNumber, std::move(onConfirm)),
                               parent) {
  setObjectName(u"mergeOrderConfirm"_s);
}

}  // namespace zelmora
