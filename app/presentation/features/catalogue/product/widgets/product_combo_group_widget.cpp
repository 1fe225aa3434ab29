/*
 * Builds the combo section from the bloc's groups: for each group with available items, a header
 * with its selection rule and a box of item cards, all stacked and handed to swapBody. Every
 * redraw makes new cards, so the panels' open state lives outside them, in one PanelOpenStates
 * that the section shares with its cards and their panel lists.
 */
#include "app/presentation/features/catalogue/product/widgets/product_combo_group_widget.h"

#include <utility>
#include <vector>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/widgets/linked_product_option_type_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"
#include "app/presentation/kit/bind_state.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The group is part of the key so that one item offered in two groups keeps two entries: item p7
// gives "g1/p7" and "g2/p7".
QString itemKey(const LinkedProductGroup& group, const LinkedProduct& item) {
  return idText(group.id) + u'/' + idText(item.id);
}

QWidget* comboGroup(const std::shared_ptr<ProductDetailBloc>& bloc, const LinkedProductGroup& group,
                    const std::shared_ptr<PanelOpenStates>& openStates) {
  const std::vector<LinkedProduct> items = group.availableLinkedProducts();
  // A group with nothing available yields null, and redraw then leaves out its header too.
  if (items.empty()) return nullptr;
  std::vector<QWidget*> header = groupHeaderParts(group);
  RowLabel* rule = headerNote(comboSelectionRule(group), u"comboRule"_s);
  rule->setContentsMargins(gap(4), 0, 0, 0);
  // headerNote sized the label before it had a left margin; this second call counts the 4 units
  // into the minimum width.
  keepWhole(rule);
  header.push_back(rule);
  const bool full = group.maxToppingComboSelection();
  std::vector<QWidget*> cards;
  for (const LinkedProduct& item : items) {
    // An item brought back to 0 opens its panels afresh next time.
    if (item.quantity < 1) openStates->forgetItem(itemKey(group, item));
    cards.push_back(new ProductComboInputWidget(bloc, item, group, full, openStates));
  }
  return linkedGroupBox(group, header, cards);
}

}  // namespace

QString comboSelectionRule(const LinkedProductGroup& group) {
  // No per-item limit goes to the translation as a count of 0.
  const QString maxItem = t().main().itemValue({.n = group.maxTopping.value_or(0)});
  return t().main().rangeTopping({.maxItem = maxItem, .n = group.minTopping});
}

ProductComboInputWidget::ProductComboInputWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                                 const LinkedProduct& item,
                                                 const LinkedProductGroup& group, bool groupFull,
                                                 std::shared_ptr<PanelOpenStates> openStates,
                                                 QWidget* parent)
    : LinkedItemCard(item, u"combo"_s, parent) {
  // An absent, zero or negative extra price shows no label.
  const double extra = item.extraPrice.value_or(0);
  if (extra > 0) {
    auto* label =
        new RowLabel(u"+ "_s + formatCurrency(extra, CurrencyFormat{.currency = bloc->currency()}),
                     TextRole::bodyMedium, color(detail_colors::accentText));
    label->setObjectName(u"comboExtra"_s);
    addPart(label);
  }
  QWidget* panels = nullptr;
  // Panels exist only while the item is chosen; otherwise finish gets null.
  if (item.quantity > 0 && !item.productOptionTypes.empty())
    panels = new LinkedProductOptionTypeListWidgetV2(
        bloc, item.productOptionTypes, idText(group.id), idText(item.id), std::move(openStates));
  finish(bloc, item, group, groupFull, panels);
}

ProductComboGroupWidget::ProductComboGroupWidget(ProductDetailViewDeps deps, QWidget* parent)
    : LinkedGroupsView(std::move(deps.bloc), u"productComboGroups"_s, parent),
      openStates_(std::make_shared<PanelOpenStates>(expandAddOnModifierAtStart(deps.user.get()))) {
  // Comes last because redraw needs openStates_, which is initialised after the base class.
  follow();
}

void ProductComboGroupWidget::redraw() {
  const std::vector<LinkedProductGroup>* groups = groupsToDraw();
  if (!groups) return swapBody(nullptr);
  std::vector<QWidget*> parts;
  for (const LinkedProductGroup& group : *groups)
    if (QWidget* box = comboGroup(bloc_, group, openStates_)) parts.push_back(box);
  // With no box to show, the whole view hides instead of leaving an empty stack.
  swapBody(parts.empty() ? nullptr : stackOf(parts, gap(16)));
}

}  // namespace zelmora
