/*
 * Shows a product's combo groups, each as a header with its selection rule above a two-column grid
 * of item cards. A stepper change is sent to the bloc as an event; when the bloc's group list
 * changes, redraw() builds every group and card anew. Cards therefore keep no lasting state: which
 * option panels are open lives in openStates_, which the group widget owns and shares with the
 * cards across redraws.
 */
#include "app/presentation/features/main/product/product_combo_group_widget.h"

#include <QtWidgets/QVBoxLayout>

#include <utility>
#include <vector>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/main/blocs/product_detail/product_detail_bloc.h"
#include "app/presentation/features/main/product/linked_product_option_type_widget.h"
#include "app/presentation/features/main/product/product_topping_group_widget.h"
#include "app/presentation/kit/bind_state.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr int kCardColumns = 2;

// The group is part of the key, so one product offered in two groups keeps separate panel states:
// item 12 gives "7/12" in group 7 and "8/12" in group 8.
QString itemKey(const LinkedProductGroup& group, const LinkedProduct& item) {
  return idText(group.id) + u'/' + idText(item.id);
}

// Returns null for a group with no available items, which redraw() leaves out, so no header stands
// alone.
QWidget* comboGroup(const std::shared_ptr<ProductDetailBloc>& bloc, const LinkedProductGroup& group,
                    const std::shared_ptr<PanelOpenStates>& openStates) {
  const std::vector<LinkedProduct> items = group.availableLinkedProducts();
  if (items.empty()) return nullptr;
  std::vector<QWidget*> header = groupHeaderParts(group);
  RowLabel* rule = headerNote(comboSelectionRule(group), u"comboRule"_s);
  rule->setContentsMargins(gap(4), 0, 0, 0);
  keepWhole(rule);
  header.push_back(rule);
  // Worked out once for the group and handed to each card, where linkedItemDisabled weighs it
  // together with the item itself.
  const bool full = group.maxToppingComboSelection();
  std::vector<QWidget*> cards;
  for (const LinkedProduct& item : items) {
    // An item brought back to 0 opens its panels afresh next time.
    if (item.quantity < 1) openStates->forgetItem(itemKey(group, item));
    cards.push_back(new ProductComboInputWidget(bloc, item, group, full, openStates));
  }
  QWidget* line = lineOf(header);
  line->setObjectName(u"groupHeader_"_s + idText(group.id));
  QWidget* box = stackOf({line, cellGrid(cards, kCardColumns, gap(8))}, gap(8));
  box->setObjectName(u"group_"_s + idText(group.id));
  return box;
}

}  // namespace

// Built in two steps: the maximum becomes a text of its own, which is then set into the sentence
// beside the minimum.
QString comboSelectionRule(const LinkedProductGroup& group) {
  const QString maxItem = t().main().itemValue({.n = group.maxTopping.value_or(0)});
  return t().main().rangeTopping({.maxItem = maxItem, .n = group.minTopping});
}

ProductComboInputWidget::ProductComboInputWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                                 const LinkedProduct& item,
                                                 const LinkedProductGroup& group, bool groupFull,
                                                 std::shared_ptr<PanelOpenStates> openStates,
                                                 QWidget* parent)
    : ItemCard(item.quantity >= 1, parent) {
  setObjectName(u"combo_"_s + idText(item.id));
  auto* name = new RowLabel(item.name.value_or(QString()), TextRole::bodyMedium,
                            color(AppColors::text), RowLabel::Face{.bold = true}, 2);
  name->setObjectName(u"comboName"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = gap(12);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(gap(8));
  column->addWidget(name);
  const double extra = item.extraPrice.value_or(0);
  // A missing, zero or negative surcharge shows no price line.
  if (extra > 0) {
    auto* label =
        new RowLabel(u"+ "_s + formatCurrency(extra, CurrencyFormat{.currency = bloc->currency()}),
                     TextRole::bodyMedium, color(detail_colors::accentText));
    label->setObjectName(u"comboExtra"_s);
    column->addWidget(label);
  }
  // Options appear only once the item is chosen. This is the last use of openStates, so it can be
  // moved.
  if (item.quantity > 0 && !item.productOptionTypes.empty())
    column->addWidget(new LinkedProductOptionTypeListWidgetV2(
        bloc, item.productOptionTypes, idText(group.id), idText(item.id), std::move(openStates)));
  // The callback holds copies of the item and group as they were when the card was built. The
  // redraw after a state change replaces the card, and with it these copies.
  stepper_ = new QuantityStepper(idText(item.id), item.quantity,
                                 [bloc, item, group](std::int64_t quantity) {
                                   bloc->add(ReduceLinkedProductEvent{item, group, quantity});
                                 });
  // Pushes the stepper to the bottom edge when the card is taller than its content.
  column->addStretch(1);
  column->addWidget(stepper_);
  setDimmed(this, linkedItemDisabled(item, groupFull));
}

// Only deps.bloc is moved out, so deps.user can still be read for the panels' starting state.
ProductComboGroupWidget::ProductComboGroupWidget(ProductDetailViewDeps deps, QWidget* parent)
    : RedrawnView(parent),
      bloc_(std::move(deps.bloc)),
      openStates_(std::make_shared<PanelOpenStates>(expandAddOnModifierAtStart(deps.user.get()))) {
  setObjectName(u"productComboGroups"_s);
  bindSlice(
      this, *bloc_, [](const ProductDetailState& s) { return s.linkedProductGroups; },
      [this](const auto&) { redraw(); });
}

void ProductComboGroupWidget::redraw() {
  // The state must hold a list here, empty when there are no groups, since it is dereferenced
  // directly.
  const std::vector<LinkedProductGroup>& groups = *bloc_->state().linkedProductGroups;
  if (!anyLinkedProducts(groups)) return swapBody(nullptr);
  std::vector<QWidget*> parts;
  for (const LinkedProductGroup& group : groups)
    if (QWidget* box = comboGroup(bloc_, group, openStates_)) parts.push_back(box);
  // Groups may hold items of which none is available; the body is then cleared just as it is
  // without items.
  swapBody(parts.empty() ? nullptr : stackOf(parts, gap(16)));
}

}  // namespace zelmora
