/*
 * Lets the user add catalogue products to an order that is being edited. The search header and the
 * product list work on the same ProductBloc, and the list also gets the cart and the add actions.
 * The screen does not pass products to the order itself: it only watches the order's addOrderItems
 * and shows or hides the floating bar by them. The bar's button ends in close(), which leaves the
 * screen through the navigator.
 */
#include "app/presentation/features/home/screens/order_add_new_item_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/catalogue/widgets/mobile_product_list.h"
#include "app/presentation/features/catalogue/widgets/mobile_search_headers.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/order_edit_floating_action_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kAddItemHeaderRow = 48;  // .w, the search and category row
constexpr double kAddItemHeaderGap = 8;   // .w, above and below it

}  // namespace

OrderAddNewItemScreen::OrderAddNewItemScreen(MobileHomeDeps deps, std::shared_ptr<OrderBloc> order,
                                             QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), order_(std::move(order)) {
  setObjectName(u"orderAddNewItemScreen"_s);
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  if (!deps_.debouncer) deps_.debouncer = std::make_shared<KeyedDebouncer>(deps_.timers);

  auto* page = new QWidget;
  page->setObjectName(u"orderAddNewItemPage"_s);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new MainAppBar(kitText("common.addNewItem"));
  appBar_->setObjectName(u"addNewItemAppBar"_s);
  column->addWidget(appBar_);

  // The header's clear callback is its own search's: the category sheet empties it first.
  QPointer<OrderAddNewItemScreen> self(this);
  // The callback is stored in the header and may be called late, so it holds a QPointer, which
  // turns null once the screen is destroyed, instead of a bare `this`.
  header_ = new HomeAppBarHeaderWidget(
      deps_.products, deps_.debouncer,
      [self](SharedList<Category> categories, std::optional<Category> current) {
        if (!self || !self->deps_.openCategories) return;
        // The sheet keeps the clear callback for as long as it is open. It therefore gets its own
        // guarded pointer to the header and does nothing if the header has gone by then.
        QPointer<HomeAppBarHeaderWidget> header = self->header_;
        self->deps_.openCategories(
            self,
            [header] {
              if (header) header->search()->clear();
            },
            std::move(categories), std::move(current));
      });
  auto* headerBox = new QWidget;
  headerBox->setObjectName(u"addNewItemHeaderBox"_s);
  auto* headerLayout = new QVBoxLayout(headerBox);
  const int side = Scale::px(Scale::w(16));
  const int gap = Scale::px(Scale::w(kAddItemHeaderGap));
  headerLayout->setContentsMargins(side, gap, side, gap);
  headerLayout->addWidget(header_);
  // The list is told the full height of the box: 48 for the row plus 8 above and 8 below makes 64
  // units. The sum uses the same rounded `gap` as the margins, so the two cannot drift apart by a
  // pixel.
  const int headerHeight = Scale::px(Scale::w(kAddItemHeaderRow)) + 2 * gap;
  // headerBox is handed to the list and not added to the column, since the list is what keeps it
  // pinned over the rows.
  list_ = new MobileProductListWidget({.products = deps_.products,
                                       .cart = deps_.cart,
                                       .user = deps_.user,
                                       .actions = deps_.actions,
                                       .showAddedItems = deps_.showAddedItems,
                                       .openDetail = deps_.openDetail,
                                       .timers = deps_.timers},
                                      headerBox, headerHeight);
  column->addWidget(list_, 1);

  button_ = new OrderEditFloatingActionWidget(order_, [this] { close(); });
  bar_ = new FloatingBarFrame(button_, list_, list_->view(), deps_.timers);
  bar_->setObjectName(u"orderEditAddedBar"_s);

  auto* hider = new AutoHideKeyboard(page);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(hider);

  // Tab goes from the search to the rows and then to the bar's button. The second call starts from
  // the view the first one has just placed, so their order matters.
  QWidget::setTabOrder(header_->search()->input(), list_->view());
  QWidget::setTabOrder(list_->view(), button_->button()->tapArea());

  // Bound last, because the callback uses bar_. A missing list and an empty one both hide the bar;
  // the first new line shows it.
  bindSlice(
      this, *order_, [](const OrderState& s) { return s.addOrderItems; },
      [this](const SharedItemList<Product>& added) { bar_->setShown(added && !added->empty()); });
}

OrderAddNewItemScreen::~OrderAddNewItemScreen() = default;

void OrderAddNewItemScreen::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("common.addNewItem"));
}

QWidget* OrderAddNewItemScreen::firstFocus() {
  // The keyboard starts on the rows.
  return list_->view();
}

void OrderAddNewItemScreen::close() {
  // Only while this screen is the top route.
  auto* navigator = Navigator::of(this);
  // pop() acts on the top route, whichever that is. Without the comparison, a call made while
  // another route lies above, or after this screen has left the top, would close the wrong one.
  if (navigator && navigator->top() && navigator->top()->widget() == this) navigator->pop();
}

}  // namespace zelmora
