/*
 * Draws the size and option selectors of a product from the bloc's state and turns taps into bloc
 * events. The cells hold no selection of their own: a tap sends an event, the bloc's new state
 * reaches the size or option list through its bound slice, and that list rebuilds its cells. The
 * outer group decides once, from the product it is built with, which selectors exist.
 */
#include "app/presentation/features/catalogue/product/widgets/product_option_size_group_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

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

// One cell a row on a phone: a size's name and price read whole there.
int selectorColumns() {
  return kitIsSmallDevice() ? 1 : 3;
}
constexpr double kPillMinWidth = 72;

}  // namespace

// A multi-choice type gets a bracketed note, followed by the maximum when one is set; a
// single-choice type gets the required star instead.
QWidget* optionTypeHeader(const ProductOptionType& type, const QString& key) {
  std::vector<QWidget*> parts{headerName(type.name.value_or(QString()), u"typeName"_s)};
  if (type.isMultiChoice) {
    QString note = u" ("_s + t().main().multiChoices() + u')';
    if (type.maximum) note += t().main().toppingMax({.count = *type.maximum});
    parts.push_back(headerNote(note, u"typeNote"_s));
  } else {
    parts.push_back(requiredMark(u"*"_s, u"typeRequired"_s));
  }
  QWidget* header = lineOf(parts);
  header->setObjectName(u"optionTypeHeader_"_s + key);
  return header;
}

// A selected option is never disabled, so it can still be taken off when its type has reached the
// maximum or its visibility has turned invalid. Both conditions only bar new selections.
bool optionDisabled(const ProductOptionType& type, const ProductOption& option) {
  return !option.isSelected && (type.maxChoice() || invalid(option.visibility));
}

// The chip keeps the selection it was built with and reports the opposite on a tap, without
// changing itself. The caller has to rebuild it after the state changes, or a second tap would
// report the same value again.
ChoiceCell* optionChip(const ProductOption& option, bool disabled, bool pill, const QString& name,
                       std::function<void(bool)> onChanged) {
  const bool selected = option.isSelected;
  auto* chip =
      new ChoiceCell([onChanged, selected] { onChanged(!selected); },
                     pill ? QColor(Qt::white) : color(detail_colors::plainFill), pill ? 20 : 8);
  chip->setObjectName(name);
  if (pill) chip->setMinimumWidth(gap(kPillMinWidth));
  chip->addText(option.name.value_or(QString()));
  chip->setSelected(selected);
  setDimmed(chip, disabled);
  return chip;
}

ProductSizeWidget::ProductSizeWidget(std::shared_ptr<ProductDetailBloc> bloc, QWidget* parent)
    : RedrawnView(parent), bloc_(std::move(bloc)) {
  setObjectName(u"productSizes"_s);
  // The slice only decides when to redraw. Its value is ignored because redraw() also needs the
  // product's setting prices, the price session and the currency, and so reads the bloc again.
  bindSlice(
      this, *bloc_,
      [](const ProductDetailState& s) { return std::make_pair(s.productSizes, s.sizeSelected); },
      [this](const auto&) { redraw(); });
}

void ProductSizeWidget::redraw() {
  const ProductDetailState& state = bloc_->state();
  const std::vector<ProductSize>& sizes = *state.productSizes;
  // Without sizes the whole body goes, title and required star included.
  if (sizes.empty()) return swapBody(nullptr);
  const PriceSession session = bloc_->priceSession();
  const CurrencyFormat money{.currency = bloc_->currency()};
  // A named empty list lets settingPrices refer to either list without a copy; a temporary in the
  // conditional would force the product's list to be copied. It must stay in scope as long as the
  // reference is used.
  const std::vector<ProductSettingPrice> noPrices;
  const std::vector<ProductSettingPrice>& settingPrices =
      state.product ? state.product->settingPrices : noPrices;
  std::vector<QWidget*> cells;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const ProductSize& size = sizes[i];
    // Sizes are matched by id; with no size selected, no cell is marked.
    const bool selected = state.sizeSelected && state.sizeSelected->id == size.id;
    std::shared_ptr<ProductDetailBloc> bloc = bloc_;
    auto* cell = new ChoiceCell(
        [bloc, selected, i] {
          // A size is changed, never cleared.
          if (selected) return;
          // The tap looks its size up by index in the current list, since the one drawn from may
          // have been replaced by then. The bounds check drops a tap whose index no longer exists.
          const auto& current = *bloc->state().productSizes;
          if (i < current.size()) bloc->add(SetProductSizeEvent{current[i]});
        },
        color(detail_colors::plainFill));
    cell->setObjectName(u"size_"_s + idText(size.id));
    const QString price = formatCurrency(
        ProductSizeExt::getBasePriceWithDynamic(size, settingPrices, session), money);
    // The bracket opened here is closed in both branches below. A plain size reads "Large (9.00)";
    // a discounted one is built from "Large (8.00", the struck list price "10.00" and ")".
    const QString name = size.size.value_or(QString()) + u" ("_s + price;
    if (ProductSizeExt::isDiscount(size, session)) {
      // Three pieces read as one: the room each keeps spare goes to the outer sides.
      cell->addText(name)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      RowLabel* list =
          cell->addText(formatCurrency(size.price, money), RowLabel::Face{.struck = true}, true);
      list->setContentsMargins(gap(4), 0, 0, 0);
      list->setAlignment(Qt::AlignCenter);
      keepWhole(list);
      cell->addText(u")"_s)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
      cell->addText(name + u')');
    }
    cell->setSelected(selected);
    cells.push_back(cell);
  }
  auto* title = lineOf(
      {headerName(t().common().size(), u"sizeTitle"_s), requiredMark(u"*"_s, u"sizeRequired"_s)});
  swapBody(stackOf({title, cellGrid(cells, selectorColumns(), gap(8))}, gap(8)));
}

// Shows one option type as it stood when built and follows no state itself; the list widget
// replaces it on a change.
ProductOptionTypeWidget::ProductOptionTypeWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                                 ProductOptionType type, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"optionType_"_s + idText(type.id));
  std::vector<QWidget*> chips;
  for (const ProductOption& option : type.productOptions.value_or(std::vector<ProductOption>{})) {
    // The callback copies the option because value_or() yields a temporary list that is gone after
    // the loop, long before a tap.
    chips.push_back(optionChip(option, optionDisabled(type, option), false,
                               u"option_"_s + idText(option.id), [bloc, option](bool isSelected) {
                                 bloc->add(ReduceOptionTypeEvent{option, isSelected});
                               }));
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap(8));
  column->addWidget(optionTypeHeader(type, idText(type.id)));
  column->addWidget(cellGrid(chips, selectorColumns(), gap(8)));
}

ProductOptionTypeListWidget::ProductOptionTypeListWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                                         QWidget* parent)
    : RedrawnView(parent), bloc_(std::move(bloc)) {
  setObjectName(u"productOptionTypes"_s);
  bindSlice(
      this, *bloc_, [](const ProductDetailState& s) { return s.productOptionTypes; },
      [this](const auto&) { redraw(); });
}

// Types with no options are left out, header included. All the others are rebuilt together, so
// each chip's disabled look is worked out anew from the new state, for example when a selection
// fills its type's maximum.
void ProductOptionTypeListWidget::redraw() {
  std::vector<QWidget*> types;
  for (const ProductOptionType& type : *bloc_->state().productOptionTypes)
    if (type.productOptions && !type.productOptions->empty())
      types.push_back(new ProductOptionTypeWidget(bloc_, type));
  swapBody(types.empty() ? nullptr : stackOf(types, gap(16)));
}

ProductOptionSizeGroupWidget::ProductOptionSizeGroupWidget(std::shared_ptr<ProductDetailBloc> bloc,
                                                           const Product& product, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"productOptionSizeGroup"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap(16));
  // With neither options nor sizes the group hides itself and builds no title or selectors. The
  // test uses the product passed in, so options or sizes that appear in the bloc later don't bring
  // it back.
  if (product.productOptionTypes.empty() && product.productSizes.empty()) {
    hide();
    return;
  }
  title_ = headerName(t().main().modifiers(), u"modifiersTitle"_s);
  title_->setRole(TextRole::titleMedium);
  column->addWidget(title_);
  // A configurable product gets no size selector, even when it has sizes.
  if (product.type != ProductType::configurable) {
    sizes_ = new ProductSizeWidget(bloc);
    column->addWidget(sizes_);
  }
  // The bloc is moved here, so this must remain its last use; the size selector above takes a
  // copy.
  options_ = new ProductOptionTypeListWidget(std::move(bloc));
  column->addWidget(options_);
}

void ProductOptionSizeGroupWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The title is missing when the constructor returned early for a product without modifiers.
  if (event->type() == QEvent::LanguageChange && title_)
    title_->setFullText(t().main().modifiers());
}

}  // namespace zelmora
