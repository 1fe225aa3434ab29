/*
 * Builds the cards and group boxes for linked products and redraws them from the product detail
 * holder's state. A view's constructor calls follow(), which ties the state's group list to
 * redraw(); a redraw asks groupsToDraw() for the groups and swaps in a newly built body. A card is
 * put together in a fixed order: the base constructor makes the name and the layouts, addPart()
 * adds lines under the name, and finish() adds the stepper and settles the dimming. A stepper
 * change goes back to the holder as an event.
 */
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/common/utils/money_utils.h"
#include "app/data/models/product_ext.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int cardColumns() {
  return kitIsSmallDevice() ? 1 : 2;
}

QWidget* toppingGroup(const std::shared_ptr<ProductDetailBloc>& bloc,
                      const LinkedProductGroup& group) {
  std::vector<QWidget*> header = groupHeaderParts(group);
  if (group.maxTopping)
    header.push_back(
        headerNote(t().main().toppingMax({.count = *group.maxTopping}), u"groupMax"_s));
  // Taken once for the group, so its cards are judged by the same answer. finish() passes it on
  // with the item to linkedItemDisabled().
  const bool full = group.maxToppingSelection();
  std::vector<QWidget*> cards;
  for (const LinkedProduct& item : group.availableLinkedProducts())
    cards.push_back(new ToppingQtyInputWidget(bloc, item, group, full));
  return linkedGroupBox(group, header, cards);
}

}  // namespace

// The caller may append its own notes before handing the parts to linkedGroupBox(), as
// toppingGroup() does with the maximum. A group without a name still gets a label, with empty
// text.
std::vector<QWidget*> groupHeaderParts(const LinkedProductGroup& group) {
  std::vector<QWidget*> parts{headerName(group.name.value_or(QString()), u"groupName"_s)};
  if (group.required) parts.push_back(requiredMark(u"* "_s, u"groupRequired"_s));
  return parts;
}

QWidget* linkedGroupBox(const LinkedProductGroup& group, const std::vector<QWidget*>& header,
                        const std::vector<QWidget*>& cards) {
  QWidget* line = lineOf(header);
  line->setObjectName(u"groupHeader_"_s + idText(group.id));
  QWidget* box = stackOf({line, cellGrid(cards, cardColumns(), gap(8))}, gap(8));
  box->setObjectName(u"group_"_s + idText(group.id));
  return box;
}

// The chosen flag comes from the quantity at construction: 0 gives a plain card, 1 or more a
// chosen one.
LinkedItemCard::LinkedItemCard(const LinkedProduct& item, const QString& kind, QWidget* parent)
    : ItemCard(item.quantity >= 1, parent) {
  setObjectName(kind + u'_' + idText(item.id));
  auto* name = new RowLabel(item.name.value_or(QString()), TextRole::bodyMedium,
                            color(AppColors::text), RowLabel::Face{.bold = true}, 2);
  name->setObjectName(kind + u"Name"_s);
  outer_ = new QVBoxLayout(this);
  const int pad = gap(12);
  outer_->setContentsMargins(pad, pad, pad, pad);
  outer_->setSpacing(gap(8));
  column_ = new QVBoxLayout;
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(gap(8));
  column_->addWidget(name);
  // On a phone the name column goes into a row that must stay the first item of outer_, because
  // finish() fetches that row by index.
  if (kitIsSmallDevice()) {
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(gap(8));
    head->addLayout(column_, 1);
    outer_->addLayout(head);
  } else {
    outer_->addLayout(column_, 1);
  }
}

// Call before finish(): on a wide card the stepper already ends column_ afterwards, and a later
// part would land beneath it.
void LinkedItemCard::addPart(QWidget* part) {
  column_->addWidget(part);
}

void LinkedItemCard::finish(const std::shared_ptr<ProductDetailBloc>& bloc,
                            const LinkedProduct& item, const LinkedProductGroup& group,
                            bool groupFull, QWidget* below) {
  // The item and group are captured by copy, since the references point at data the state may
  // replace while the card is still shown.
  stepper_ = new QuantityStepper(idText(item.id), item.quantity,
                                 [bloc, item, group](std::int64_t quantity) {
                                   bloc->add(ReduceLinkedProductEvent{item, group, quantity});
                                 });
  if (kitIsSmallDevice()) {
    stepper_->setFixedWidth(Scale::px(Scale::w(kPhoneStepperWidth)));
    // The cast holds because the constructor's phone branch put a QHBoxLayout first in outer_.
    auto* head = static_cast<QHBoxLayout*>(outer_->itemAt(0)->layout());
    head->addWidget(stepper_, 0, Qt::AlignVCenter);
    if (below) outer_->addWidget(below);
  } else {
    if (below) column_->addWidget(below);
    // The stretch takes up spare height, which keeps the stepper at the bottom of a card taller
    // than its content.
    column_->addStretch(1);
    column_->addWidget(stepper_);
  }
  setDimmed(this, linkedItemDisabled(item, groupFull));
}

ToppingQtyInputWidget::ToppingQtyInputWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                             const LinkedProduct& item,
                                             const LinkedProductGroup& group, bool groupFull,
                                             QWidget* parent)
    : LinkedItemCard(item, u"topping"_s, parent) {
  const PriceSession session = bloc->priceSession();
  const CurrencyFormat money{.currency = bloc->currency()};
  auto* price = new RowLabel(formatCurrency(LinkedProductExt::basePrice(item, session), money),
                             TextRole::bodyMedium, color(AppColors::text));
  price->setObjectName(u"toppingPrice"_s);
  keepWhole(price);
  std::vector<QWidget*> prices{price};
  // An item listed at 5 with a base price of 4 shows 4, then 5 struck through.
  if (LinkedProductExt::isDiscount(item, session)) {
    auto* list = new RowLabel(formatCurrency(item.price, money), TextRole::bodySmall,
                              color(AppColors::disabledLabel), RowLabel::Face{.struck = true});
    list->setObjectName(u"toppingListPrice"_s);
    list->setContentsMargins(gap(4), 0, 0, 0);
    keepWhole(list);
    prices.push_back(list);
  }
  addPart(lineOf(prices));
  finish(bloc, item, group, groupFull);
}

LinkedGroupsView::LinkedGroupsView(std::shared_ptr<ProductDetailBloc> bloc, const QString& name,
                                   QWidget* parent)
    : RedrawnView(parent), bloc_(std::move(bloc)) {
  setObjectName(name);
}

// Kept out of the base constructor because a virtual call made there would not reach the derived
// class's redraw().
void LinkedGroupsView::follow() {
  bindSlice(
      this, *bloc_, [](const ProductDetailState& s) { return s.linkedProductGroups; },
      [this](const auto&) { redraw(); });
}

// The pointer leads into the current state's list, so use it within the redraw and do not store
// it.
const std::vector<LinkedProductGroup>* LinkedGroupsView::groupsToDraw() const {
  const std::vector<LinkedProductGroup>& groups = *bloc_->state().linkedProductGroups;
  const bool any = std::any_of(groups.begin(), groups.end(), [](const LinkedProductGroup& g) {
    return !g.linkedProducts.empty();
  });
  return any ? &groups : nullptr;
}

ProductToppingGroupWidget::ProductToppingGroupWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                                     QWidget* parent)
    : LinkedGroupsView(std::move(bloc), u"productToppings"_s, parent) {
  follow();
}

void ProductToppingGroupWidget::redraw() {
  const std::vector<LinkedProductGroup>* groups = groupsToDraw();
  if (!groups) return swapBody(nullptr);
  RowLabel* title = headerName(t().main().toppings(), u"toppingsTitle"_s);
  title->setRole(TextRole::titleMedium);
  std::vector<QWidget*> parts{title};
  // Groups without items are skipped. groupsToDraw() has already found one with items, so the
  // title does not stand alone: groups of 0, 2 and 0 items give the title and one box.
  for (const LinkedProductGroup& group : *groups)
    if (!group.linkedProducts.empty()) parts.push_back(toppingGroup(bloc_, group));
  swapBody(stackOf(parts, gap(16)));
}

}  // namespace zelmora
