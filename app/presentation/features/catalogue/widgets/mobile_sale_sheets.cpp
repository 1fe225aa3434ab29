/*
 * Builds the phone sale screen's category and added-items sheets and the MainModal coroutines that
 * open them. Each coroutine creates its sheet with callbacks, hands it to BaseBottomSheet::show
 * and waits, so the outcome travels through those callbacks and not through the awaited result. A
 * category choice pops the sheet first, then runs onClear and sends SetProductCategoryEvent to
 * ProductBloc. The added-items sheet is driven by the cart: a state change calls render(), which
 * rebuilds the rows when the cart's items differ from those last shown. Its exits replace the
 * sheet's route with the product screen.
 */
#include "app/presentation/features/catalogue/widgets/mobile_sale_sheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/item_linked_product_group_widget.h"
#include "app/presentation/widgets/order/item_option_type_widget.h"
#include "app/presentation/widgets/order/item_size_widget.h"
#include "app/presentation/widgets/order/row_pieces.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// A scroll area over a column of rows, transparent, with no frame.
QVBoxLayout* scrolledColumn(QVBoxLayout* host, const QString& name) {
  // The area has stretch 1 in the host, so it takes the height left by its neighbours, such as the
  // button under the added items. Rows go into the returned column, not into the host.
  auto* area = new QScrollArea;
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
  host->addWidget(area, 1);
  return column;
}

// A plain QWidget paints no background, so the colour comes from the Window role with auto-fill
// on. The height is one raw pixel, not a scaled unit.
QWidget* separator() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, color(AppColors::disabled));
  line->setPalette(palette);
  return line;
}

}  // namespace

// Builds the rows once from the list it is given; later category changes do not reach an open
// sheet.
CategoryListBottomContent::CategoryListBottomContent(
    SharedList<Category> categories, std::optional<Category> selected,
    std::function<void(const Category&)> onSelected, QWidget* parent)
    : QWidget(parent), onSelected_(std::move(onSelected)) {
  setObjectName(u"categoryListBottomContent"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* column = scrolledColumn(outer, u"categoryRows"_s);
  const std::optional<QString> selectedId = selected ? selected->id : std::nullopt;
  const int margin = Scale::px(16_w);
  int index = 0;
  for (const Category& category : *categories) {
    // Both ids may be absent. Without the first test, a category with no id would match an absent
    // selection and get the check mark, since two empty optionals compare equal.
    const bool isSelected = selectedId && category.id == selectedId;
    const bool unavailable = category.visibility == ItemVisibilityEnum::unavailable;
    // The row keeps its own copy of the category, as this widget does not store the shared list.
    auto* row = new FocusTapTarget([this, category] { choose(category); });
    row->setObjectName(u"categoryRow%1"_s.arg(index++));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(margin, margin, margin, margin);
    auto* name = new RowLabel(category.name.value_or(QString()), TextRole::titleMedium,
                              color(AppColors::text), RowLabel::Face{.bold = isSelected});
    line->addWidget(name, 1);
    auto* check = new SvgIcon(u"assets/icons/ic_check.svg"_s,
                              {.width = 20, .height = 20, .tint = color(AppColors::primary)});
    line->addWidget(check);
    // Only once it has a parent: shown before, it would open as a window of its own.
    check->setVisible(isSelected);
    // Dimming alone would leave the row tappable, so taps are switched off as well. The opacity
    // covers the label and the check mark too.
    if (unavailable) {
      row->setTapEnabled(false);
      auto* dim = new QGraphicsOpacityEffect(row);
      dim->setOpacity(0.5);
      row->setGraphicsEffect(dim);
    }
    row->setAccessibleName(category.name.value_or(QString()));
    column->addWidget(row);
    column->addWidget(separator());
    // The three vectors grow together, so one index means the same row in each; nameOf() and
    // checkedAt() rely on it.
    rows_.push_back(row);
    names_.push_back(name);
    checks_.push_back(check);
  }
  column->addStretch(1);
}

// at() throws std::out_of_range for a bad index; a negative row such as -1 becomes a huge size_t
// in the cast and is refused the same way.
ElidedLabel* CategoryListBottomContent::nameOf(int row) const {
  return names_.at(static_cast<std::size_t>(row));
}

// isHidden() reads the mark's own flag; isVisible() would also be false while the sheet itself is
// not on screen.
bool CategoryListBottomContent::checkedAt(int row) const {
  return !checks_.at(static_cast<std::size_t>(row))->isHidden();
}

void CategoryListBottomContent::choose(const Category& category) {
  // The sheet goes first; the choice then acts on the screen under it.
  auto onSelected = onSelected_;
  // The callback was copied above, so calling it does not read onSelected_ from this widget after
  // the pop.
  Navigator::popOf(this);
  if (onSelected) onSelected(category);
}

// Both prices are taken per unit and multiplied by the quantity. With unit prices of 250 now and
// 300 before the discount and a quantity of 3, the formatter gets 750 for price and 900 for
// struck; without a cart discount struck stays empty.
AddedItemPrices AddedItemPrices::of(const Product& line, const PriceSession& session) {
  const double quantity = static_cast<double>(line.quantity);
  AddedItemPrices prices;
  prices.price = formatCurrency(ProductExt::totalPriceAndBillable(line, session) * quantity);
  if (ProductExt::cartDiscount(line))
    prices.struck = formatCurrency(line.priceWithoutDiscount * quantity);
  return prices;
}

ItemAddedMobileWidget::ItemAddedMobileWidget(const Product& line, const PriceSession& session,
                                             std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"itemAddedMobile"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  tap_ = new FocusTapTarget(std::move(onTap), {.fill = QColor(Qt::white), .radius = 12});
  tap_->setObjectName(u"itemAddedLine"_s);
  tap_->setMinimumHeight(Scale::px(72_w));
  outer->addWidget(tap_);
  auto* row = new QHBoxLayout(tap_);
  const int pad = Scale::px(12_w);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(pad);
  const double side = Scale::w(48);
  row->addWidget(new NetworkImageWidget(line.photo.value_or(QString()), side, side), 0,
                 Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  title_ = new ElidedLabel(u"%1 (%2)"_s.arg(line.name.value_or(QString())).arg(line.quantity),
                           TextRole::titleSmall, color(AppColors::text));
  column->addWidget(title_);
  const int gap = Scale::px(4_w);
  const QString size = ProductExt::crrSize(line);
  if (!line.productSizes.empty()) column->addSpacing(gap);
  if (!size.isEmpty()) column->addWidget(new ItemSizeWidget(size, false));
  std::vector<OrderOptionType> options = ProductExt::orderOptionTypes(line);
  if (!options.empty()) {
    column->addSpacing(gap);
    column->addWidget(new ItemOptionTypeWidget(std::move(options), false));
  }
  std::vector<OrderLinkedProductGroup> groups = ProductExt::orderLinkedProductGroups(line);
  if (!groups.empty()) {
    column->addSpacing(gap);
    column->addWidget(new ItemLinkedProductGroupWidget(std::move(groups), false));
  }
  row->addLayout(column, 1);

  const AddedItemPrices prices = AddedItemPrices::of(line, session);
  auto* money = new QVBoxLayout;
  money->setSpacing(0);
  price_ = new ElidedLabel(prices.price, TextRole::titleSmall, color(AppColors::text));
  price_->setWhole(true);
  price_->setAlignment(Qt::AlignRight);
  money->addWidget(price_);
  // Without a discount struck_ keeps its null default, which struckText() tests before reading it.
  if (prices.struck) {
    struck_ = new RowLabel(*prices.struck, TextRole::bodySmall, color(AppColors::secondaryText),
                           RowLabel::Face{.struck = true});
    struck_->setWhole(true);
    struck_->setAlignment(Qt::AlignRight);
    money->addWidget(struck_);
  }
  // Keeps the prices at the top, level with the title, when the left column is taller.
  money->addStretch(1);
  row->addLayout(money);
  tap_->setAccessibleName(title_->fullText());
}

QString ItemAddedMobileWidget::titleText() const {
  return title_->fullText();
}

QString ItemAddedMobileWidget::priceText() const {
  return price_->fullText();
}

QString ItemAddedMobileWidget::struckText() const {
  return struck_ ? struck_->fullText() : QString();
}

ProductItemsAddedBottomSheet::ProductItemsAddedBottomSheet(
    std::shared_ptr<CartBloc> cart, std::shared_ptr<ProductBloc> products, Product product,
    std::function<void(const Product&)> openLine, std::function<void()> chooseAgain,
    QWidget* parent)
    : QWidget(parent),
      cart_(std::move(cart)),
      products_(std::move(products)),
      product_(std::move(product)),
      openLine_(std::move(openLine)) {
  setObjectName(u"productItemsAddedSheet"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(Scale::px(12_w));
  list_ = scrolledColumn(outer, u"addedItemRows"_s);
  list_->setSpacing(Scale::px(8_w));
  chooseAgain_ = new ButtonContainer(kitText("main.chooseAgain"), std::move(chooseAgain));
  chooseAgain_->setObjectName(u"chooseAgainButton"_s);
  outer->addWidget(chooseAgain_);
  // Bound last because render() fills list_, which has to exist by the first call.
  bindState(this, *cart_, [this](const CartState&) { render(); });
}

// Compares the cart's items with those last shown, so a state change that leaves them alone keeps
// the rows as they are.
void ProductItemsAddedBottomSheet::render() {
  const Cart& cart = cart_->state().activeCart();
  if (cart.items == shownItems_) return;
  shownItems_ = cart.items;
  // deleteLater() leaves the old rows alive until control is back in the event loop, so a row
  // whose own tap led here is not destroyed inside its handler.
  for (ItemAddedMobileWidget* line : lines_) line->deleteLater();
  lines_.clear();
  // takeAt() hands over the layout item but does not delete its widget, so the item is deleted
  // here and the widget hidden until its deferred deletion. The loop also removes the old trailing
  // stretch, so the new one ends up after the new rows.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->hide();
    delete item;
  }
  // Without a ProductBloc the prices are worked out with a default session.
  const PriceSession session = products_ ? products_->priceSession() : PriceSession{};
  for (const Product& line : *cart.items) {
    // A product may sit in several cart lines, and each line with its id gets a row: lines with
    // ids A, B, A give two rows for product A.
    if (line.id != product_.id) continue;
    // The handler holds a copy of the line as it was when the row was built; a change of the
    // cart's items replaces row and copy together.
    auto* row = new ItemAddedMobileWidget(line, session, [this, line] {
      if (openLine_) openLine_(line);
    });
    list_->addWidget(row);
    lines_.push_back(row);
  }
  list_->addStretch(1);
}

QCoro::Task<> MainModal::showMobileCategoryListModal(QWidget* context, SaleHolders holders,
                                                     std::function<void()> onClear,
                                                     SharedList<Category> categories,
                                                     std::optional<Category> selected) {
  SheetOptions options;
  options.title = kitText("main.categories");
  options.phoneHeight = PhoneSheetHeight::upTo70;
  options.allowBottomInset = false;
  std::shared_ptr<ProductBloc> products = holders.products;
  auto* sheet = new CategoryListBottomContent(
      std::move(categories), std::move(selected),
      [onClear = std::move(onClear), products](const Category& category) {
        // Runs before the event, so whatever onClear resets is done by the time the new category
        // is sent. Either of the two may be absent and is then skipped.
        if (onClear) onClear();
        if (products) products->add(SetProductCategoryEvent{category});
      });
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
}

QCoro::Task<> MainModal::showMobileProductItemsInfoModal(QWidget* context, SaleHolders holders,
                                                         Product product) {
  // The sheet dereferences its cart while it is being built, so without one nothing opens.
  if (!holders.cart) co_return;
  // The sheet's own detail holder, closed with it.
  std::shared_ptr<ProductDetailBloc> detail =
      holders.newProductDetail ? holders.newProductDetail() : nullptr;
  SheetOptions options;
  options.title = product.name.value_or(QString());
  options.phoneHeight = PhoneSheetHeight::upTo70;
  options.allowBottomInset = false;
  // Each way out puts "/product" in the sheet's place in one step.
  auto* sheet = new ProductItemsAddedBottomSheet(
      holders.cart, holders.products, product,
      [](const Product& line) {
        // The flag is true for a line already in the cart, which is to be edited; the other exit
        // passes the bare product with false, to configure a new line.
        AppNavigate::pushReplacementNamed(RouteName::product, ProductDetailArgs{line, true});
      },
      [product] {
        AppNavigate::pushReplacementNamed(RouteName::product, ProductDetailArgs{product, false});
      });
  auto shown = BaseBottomSheet::show<bool>(context, sheet, std::move(options));
  co_await std::move(shown);
  if (detail) detail->close();
}

}  // namespace zelmora
